// The entity definition of a type, with its visual and the visual's parts.
#pragma once

#include "jgamedev/schema.h"
#include "schema_text.h"

namespace GameDev {

// A new definition with one reference, the caller's.
EntityDefinition* newEntityDefinition(const EntityType& type);

}  // namespace GameDev
