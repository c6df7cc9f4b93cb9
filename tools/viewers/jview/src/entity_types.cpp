/*
 * Reads entity schemas from files and keeps a table from engine objects to the visuals of their
 * entity types. A schema is read first, then visualised, which resolves each definition's name to
 * an engine object and stores its visual; after that, visuals can be looked up by object. The
 * table is shared by the whole program and owns one reference to each visual until it is freed.
 */
#include "jview/entity_types.h"

#include <map>

#include "jgamedev/library.h"
#include "jgamedev/schema.h"
#include "jnet/file_component.h"
#include "jnet/stream.h"
#include "loaded_components.h"

namespace JServerHelpers {

namespace {

// Objects in the engine's order of handles.
struct HandleBefore {
  // The negated reverse comparison gives the strict order that the map needs: for equal handles it
  // is false both ways.
  bool operator()(const J::Object& a, const J::Object& b) const { return !(b <= a); }
};

std::map<J::Object, GameDev::Visual*, HandleBefore>& visuals() {
  static std::map<J::Object, GameDev::Visual*, HandleBefore> map;
  return map;
}

void release(Com::Unknown* object) {
  if (object) object->release();
}

void store(const J::Object& object, GameDev::Visual* visual) {
  // A new object starts with a null entry, which the release tolerates. For an object already
  // present, the later visual replaces the earlier one, whose reference is given back.
  GameDev::Visual*& stored = visuals()[object];
  release(stored);
  stored = visual;
}

// The engine object that the type names through the entities component, stored with the type's visual.
void visualise(GameDev::EntityDefinition& definition) {
  GameDev::EntityObjects* entities =
      createComponent<GameDev::EntityObjects>(GameDev::kEntitiesClassId, GameDev::kLibraryName);
  if (!entities) return;
  J::Object object;
  entities->engineObject(definition.name(), object);
  if (object.valid()) {
    GameDev::Visual* visual = nullptr;
    definition.visual(GameDev::EntityDefinition::kSceneVisual, &visual);
    // The visual may be null here. The object then still counts as an entity type, but a lookup
    // answers null, just as for an unknown object.
    store(object, visual);
  }
  entities->release();
}

}  // namespace

Com::Result readSchemaFile(const char* path, GameDev::Schema*& schema) {
  // The schema is made with the first file and the caller's pointer keeps it, so further files are
  // read into the same one.
  if (!schema) schema = createComponent<GameDev::Schema>(GameDev::kSchemaClassId, GameDev::kLibraryName);
  // A schema that cannot be made is not reported as a failure, so the caller has to test the
  // pointer as well as the result; only a file that cannot be opened gives kFail.
  if (!schema) return Com::kOk;
  Net::FileComponent* file = createComponent<Net::FileComponent>(Net::kFileComponentClassId, Net::kLibraryName);
  if (!file || file->open(path, Net::FileComponent::Read) < 0) {
    release(file);
    return Com::kFail;
  }
  Net::ReadStream* stream = nullptr;
  file->queryInterface(Net::ReadStream::iid, reinterpret_cast<void**>(&stream));
  if (stream) schema->read(stream, nullptr, 0);
  release(stream);
  file->release();
  return Com::kOk;
}

void visualiseSchema(GameDev::Schema& schema) {
  for (unsigned int i = 0; i < schema.definitionCount(); ++i) {
    GameDev::EntityDefinition* definition = nullptr;
    schema.definition(i, &definition);
    if (!definition) continue;
    visualise(*definition);
    definition->release();
  }
}

GameDev::Visual* entityVisual(const J::Object& object) {
  const auto found = visuals().find(object);
  // The pointer is lent without a new reference and holds only while the table does; whoever keeps
  // it must add one.
  return found == visuals().end() ? nullptr : found->second;
}

unsigned int entityTypeCount() { return static_cast<unsigned int>(visuals().size()); }

void freeEntityTypes() {
  // The references are given back before the entries go, since the table holds plain pointers and
  // clearing it releases nothing.
  for (auto& [object, visual] : visuals()) release(visual);
  visuals().clear();
}

}  // namespace JServerHelpers
