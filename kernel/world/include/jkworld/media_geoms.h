// The geoms of the world media, gathered for those who take them all: meshes, skins, intersection meshes,
// transitions and level-of-detail holders, particle sources, sounds and clusters each have a header of their own.
#pragma once

#include "jkworld/cluster.h"
#include "jkworld/fx_source.h"
#include "jkworld/imesh.h"
#include "jkworld/mesh.h"
#include "jkworld/skin.h"
#include "jkworld/sound_object.h"
#include "jkworld/transition.h"
