// The bodies of the world media, gathered for those who take them all: particle, transition, sound and cluster
// instances and microphones each have a header of their own.
#pragma once

#include "jkworld/cluster.h"
#include "jkworld/fx_source.h"
#include "jkworld/sound_object.h"
#include "jkworld/transition.h"
