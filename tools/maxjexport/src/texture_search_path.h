// The folders where the texture creator looks for texture maps, earlier folders winning: the run's prefix
// folders, then the host's map directories in its order, then the run's suffix folders.
#pragma once

#include "jserverhelpers/texture_creator.h"
#include "jutils/string.h"
#include "jutils/vector.h"

class Interface;

void addTextureSearchPath(JServerHelpers::TextureCreator& creator, Interface* host,
                          const Utils::Vector<Utils::String>& prefixes, const Utils::Vector<Utils::String>& suffixes);
