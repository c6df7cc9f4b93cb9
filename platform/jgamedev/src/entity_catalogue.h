// The entity types known to the process: those that any schema of it read, a later reading of a name
// replacing the earlier one in its place; and those stored in the open databases.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "jserver/database.h"
#include "schema_text.h"

namespace GameDev {

class EntityCatalogue {
 public:
  static EntityCatalogue& process();

  void remember(const EntityType& type);
  std::optional<EntityType> find(const std::string& name) const;
  // In the order their names were first read.
  std::vector<EntityType> types() const;

 private:
  mutable std::mutex lock_;
  std::vector<EntityType> types_;
  // Where each type stands in types_.
  std::unordered_map<std::string, size_t> positions_;
};

// The type of that name: read in this process, else stored in an open database.
std::optional<EntityType> knownEntityType(const std::string& name);
// Stores the type in the database's knowledge base (an empty handle: the knowledge base's choice), replacing a
// stored type of its name. False when it could not be stored.
bool storeEntityType(const EntityType& type, const J::Database& database);

}  // namespace GameDev
