// One handle class per kind of engine object, each with its class type (the kind number that
// `ObjectBase::type` reports), `cast` (the object as this kind, or an invalid handle for an object of
// another kind) and `find` (the object of this kind with that name, or an invalid handle). The classes
// follow the kernel's class tree, so a camera is an Instance and a mesh a Geom.
#pragma once

#include "jserver/animation.h"
#include "jserver/audio_effect.h"
#include "jserver/camera.h"
#include "jserver/cluster.h"
#include "jserver/cluster_instance.h"
#include "jserver/database.h"
#include "jserver/environment.h"
#include "jserver/export.h"
#include "jserver/fx_class.h"
#include "jserver/fx_instance.h"
#include "jserver/fx_source.h"
#include "jserver/geom.h"
#include "jserver/group.h"
#include "jserver/instance.h"
#include "jserver/kind_family.h"
#include "jserver/light.h"
#include "jserver/lodholder.h"
#include "jserver/object.h"
#include "jserver/playback.h"
#include "jserver/portal.h"
#include "jserver/region.h"
#include "jserver/scope.h"
#include "jserver/simple_sound.h"
#include "jserver/skin.h"
#include "jserver/sound.h"
#include "jserver/sound_instance.h"
#include "jserver/transition.h"
#include "jserver/zone.h"

namespace J {

J_KIND(TransitionInstance, Instance)

}  // namespace J
