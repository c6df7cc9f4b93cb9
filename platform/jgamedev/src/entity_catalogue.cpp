// A stored type is the concept "_GameDev_EntityType$NAME", which is a "_GameDev_EntityType" and holds its
// statements in the schema text form as the text of its "_GameDev_Definition".
#include "entity_catalogue.h"

#include "knowledge.h"

namespace GameDev {

EntityCatalogue& EntityCatalogue::process() {
  // Built on the first call, which C++ makes safe between threads, so it can be used during static
  // initialisation too.
  static EntityCatalogue catalogue;
  return catalogue;
}

void EntityCatalogue::remember(const EntityType& type) {
  std::lock_guard<std::mutex> hold(lock_);
  const auto found = positions_.find(type.name);
  if (found != positions_.end()) {
    // Overwriting in place leaves the indexes in positions_ right.
    types_[found->second] = type;
    return;
  }
  // The size before push_back is the new type's index: with two types held, the third gets 2.
  positions_.emplace(type.name, types_.size());
  types_.push_back(type);
}

std::optional<EntityType> EntityCatalogue::find(const std::string& name) const {
  std::lock_guard<std::mutex> hold(lock_);
  const auto found = positions_.find(name);
  if (found == positions_.end()) return std::nullopt;
  // A copy, because a reference into types_ could dangle once the lock is gone and another thread
  // adds a type.
  return types_[found->second];
}

std::vector<EntityType> EntityCatalogue::types() const {
  std::lock_guard<std::mutex> hold(lock_);
  return types_;
}

std::optional<EntityType> knownEntityType(const std::string& name) {
  // What the process has read wins over what is stored. A type found in the database is not
  // remembered, so the next call reads it again.
  if (std::optional<EntityType> read = EntityCatalogue::process().find(name)) return read;
  const J::Concept stored(entityTypeLabel(name).c_str());
  const J::ConceptValue definition = firstValue(stored, J::Concept(kDefinitionRelation));
  if (definition.kind() != J::ConceptValue::kText) return std::nullopt;
  SchemaText text = readSchemaText(static_cast<const char*>(definition.asText()), KnownType());
  if (text.types.size() != 1 || text.types[0].name != name) return std::nullopt;
  return text.types[0];
}

bool storeEntityType(const EntityType& type, const J::Database& database) {
  const std::string label = entityTypeLabel(type.name);
  J::Concept stored(label.c_str());
  if (!stored.valid()) stored = J::Concept::create(label.c_str(), conceptOf(kEntityTypeKind, database), database);
  const J::Concept definition = conceptOf(kDefinitionRelation, database);
  // Checked before anything is removed, so a concept that cannot be made leaves the earlier
  // definition in place.
  if (!stored.valid() || !definition.valid()) return false;
  // knownEntityType reads only the first value, so an old definition left beside the new one could
  // be the one read back.
  forgetFacts(stored, definition);
  return stored.let(definition, J::ConceptValue(schemaTextOf(type).c_str())) == 0;
}

}  // namespace GameDev
