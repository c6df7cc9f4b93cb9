// The entity types that the viewer shows: game-schema files read into a schema object of jgamedev, and the
// program's one map from the engine object that a type names to the type's visual, filled once from the
// schema and freed when the program ends.
#pragma once

#include "jcom/unknown.h"
#include "jserver/object.h"

namespace GameDev {
class Schema;
class Visual;
}  // namespace GameDev

namespace JServerHelpers {

// Reads the schema file into the schema object, made from jgamedev on the first call (a file is skipped when
// it cannot be made). 0, or a failure when the file cannot be opened.
Com::Result readSchemaFile(const char* path, GameDev::Schema*& schema);

// Maps the engine object of every entity type of the schema to the type's visual; a later type naming the
// same object replaces the earlier.
void visualiseSchema(GameDev::Schema& schema);

// The visual of the type that names the object (no reference taken), or null.
GameDev::Visual* entityVisual(const J::Object& object);
unsigned int entityTypeCount();
// Releases the visuals and empties the map.
void freeEntityTypes();

}  // namespace JServerHelpers
