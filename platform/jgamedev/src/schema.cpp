// The schema component and the entities component that reads schemas. A schema keeps the types it read in
// their order; every type it takes is also known to the process from then on.
#include "jgamedev/schema.h"

#include <algorithm>
#include <unordered_map>

#include "engine_objects.h"
#include "entity_catalogue.h"
#include "entity_definition.h"
#include "jcom/class_factory_base.h"
#include "jcom/com_object.h"
#include "jgamedev/library.h"
#include "stream_text.h"

namespace GameDev {

namespace {

constexpr Com::Result kFailed = static_cast<Com::Result>(0x80000000u);
constexpr unsigned int kFailure = 0x80000000u;

// Each read adds to the types already held. Entries are replaced but never removed, so the indexes
// in positions_ stay right.
class SchemaObject : public Com::ComObject<Schema> {
 public:
  unsigned int definitionCount() override { return static_cast<unsigned int>(types_.size()); }

  unsigned int store(const J::Database& database) override {
    bool stored = true;
    // The call stands before the && so that it runs for each type even after a failure; the other
    // way round, the first failure would stop the storing.
    for (const EntityType& type : types_) stored = storeEntityType(type, database) && stored;
    return stored ? 0 : kFailure;
  }

  Com::Result definition(unsigned int index, EntityDefinition** definition) override {
    *definition = index < types_.size() ? newEntityDefinition(types_[index]) : nullptr;
    // An index past the end gives null. A definition holds a copy, so a later read that replaces
    // the type does not change it.
    return *definition ? Com::kOk : Com::kInvalidArgument;
  }

  Com::Result read(Net::ReadStream* stream, J::SchemaReaderListenerEd2* listener, unsigned int flags) override {
    if (flags != 0) return Com::kInvalidArgument;
    std::string text;
    if (!readWholeStream(stream, text)) return kFailed;
    // Parsing ends before any type is taken, so this lookup sees only types from earlier reads,
    // not those of the text being parsed.
    SchemaText parsed = readSchemaText(text, [this](const std::string& name) { return knownParent(name); });
    std::vector<std::string> taken;
    for (const EntityType& type : parsed.types) {
      if (take(type, listener)) {
        taken.push_back(type.name);
      } else {
        // A refused type becomes one more problem beside those of the parser, and the types after
        // it are still tried.
        parsed.problems.push_back({J::SchemaReaderListenerEd::kDuplicateEntityTypeName,
                                   "entity type '" + type.name + "' was read before", type.line});
      }
    }
    if (listener) tell(*listener, parsed.problems, taken);
    // Problems in the text do not fail the read; they reach the listener, or nobody if there is
    // none. Only nonzero flags or an unreadable stream give a failure.
    return Com::kOk;
  }

 private:
  // A parent among this schema's types, else among those the process knows.
  const EntityType* knownParent(const std::string& name) {
    if (EntityType* own = ownType(name)) return own;
    // The catalogue returns a copy, which parent_ keeps alive for the pointer returned below. The
    // next lookup that gets this far overwrites it.
    parent_ = knownEntityType(name);
    return parent_ ? &*parent_ : nullptr;
  }

  // The pointer goes into types_, so it must not be used after a push_back, which may move the
  // elements.
  EntityType* ownType(const std::string& name) {
    const auto found = positions_.find(name);
    return found == positions_.end() ? nullptr : &types_[found->second];
  }

  // A type of a name read before replaces the earlier one only when the listener says so.
  bool take(const EntityType& type, J::SchemaReaderListenerEd2* listener) {
    EntityType* earlier = ownType(type.name);
    // Without a listener the earlier type stays.
    if (earlier && !(listener && listener->replaceEntityType(type.name.c_str()))) return false;
    if (earlier) {
      *earlier = type;
    } else {
      positions_.emplace(type.name, types_.size());
      types_.push_back(type);
    }
    // Reached for new and replaced types alike, so the process follows the latest one taken by any
    // schema; a refused type never gets here.
    EntityCatalogue::process().remember(type);
    return true;
  }

  void tell(J::SchemaReaderListenerEd2& listener, std::vector<TextProblem>& problems,
            const std::vector<std::string>& taken) {
    std::stable_sort(problems.begin(), problems.end(),
                     [](const TextProblem& a, const TextProblem& b) { return a.line < b.line; });
    for (const TextProblem& problem : problems) listener.error(problem.kind, problem.message.c_str(), problem.line);
    for (const std::string& name : taken) listener.entityTypeRead(name.c_str());
    // Counts the whole schema, not this reading: one that held 3 types, gained 2 and replaced 1
    // reports 5.
    listener.finished(definitionCount());
  }

  std::vector<EntityType> types_;
  // Where each type stands in types_.
  std::unordered_map<std::string, size_t> positions_;
  std::optional<EntityType> parent_;
};

// Holds no state of its own: schemas it reads belong to the caller, and engine objects are found
// through the types known to the process.
class EntitiesObject : public Com::ComObject2<SchemaReader, EntityObjects> {
 public:
  Com::Result readSchema(Net::ReadStream* stream, J::SchemaReaderListenerEd2* listener, Schema** schema) override {
    SchemaObject* made = new SchemaObject;
    // The new schema's first reference passes to the caller on success. On failure it is released
    // here and the caller gets null.
    const Com::Result result = made->read(stream, listener, 0);
    if (Com::failed(result)) {
      made->release();
      made = nullptr;
    }
    *schema = made;
    return result;
  }

  Com::Result engineObject(const char* typeName, J::Object& object) override {
    // A null name is treated like an unknown type: the object is set to an invalid one and the
    // call fails, just as when the type is known but its object is not found.
    const std::optional<EntityType> type = typeName ? knownEntityType(typeName) : std::nullopt;
    object = type ? namedEngineObject(type->object) : J::Object();
    return object.valid() ? Com::kOk : kFailed;
  }
};

const Com::ClassRegistrar<Com::NonAggregatableClassFactory<SchemaObject>> schemaRegistrar(kSchemaClassId);
const Com::ClassRegistrar<Com::NonAggregatableClassFactory<EntitiesObject>> entitiesRegistrar(kEntitiesClassId);

}  // namespace

}  // namespace GameDev
