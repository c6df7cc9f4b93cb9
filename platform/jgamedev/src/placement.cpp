// The placement component. A placed instance is the concept "_GameDev_EntityInstance$NAME", which is a
// "_GameDev_EntityInstance" and of its type's stored concept, and stands on the concept of its group through
// "_GameDev_Group". Its type is stored in the database with it, so that the placement reads back alone.
#include "jgamedev/placement.h"

#include <algorithm>
#include <optional>
#include <set>

#include "entity_catalogue.h"
#include "jcom/class_factory_base.h"
#include "jcom/com_object.h"
#include "jgamedev/library.h"
#include "knowledge.h"
#include "placement_text.h"
#include "stream_text.h"

namespace GameDev {

namespace {

using Listener = J::PlacementReaderListenerEd;

constexpr Com::Result kFailed = static_cast<Com::Result>(0x80000000u);

// The names of the schema's types.
std::set<std::string> typeNamesOf(Schema* schema) {
  std::set<std::string> names;
  for (unsigned int i = 0; i < schema->definitionCount(); ++i) {
    EntityDefinition* definition = nullptr;
    if (Com::failed(schema->definition(i, &definition))) continue;
    names.emplace(definition->name());
    definition->release();
  }
  return names;
}

class PlacementReading {
 public:
  PlacementReading(Schema* schema, const J::Database& database, Listener* listener)
      : limited_(schema != nullptr), database_(database), listener_(listener) {
    if (schema) schemaTypes_ = typeNamesOf(schema);
  }

  void read(const std::string& text) {
    PlacementText placement = readPlacementText(text);
    problems_ = std::move(placement.problems);
    for (const PlacedInstance& instance : placement.instances) place(instance);
    std::stable_sort(problems_.begin(), problems_.end(),
                     [](const TextProblem& a, const TextProblem& b) { return a.line < b.line; });
    if (!listener_) return;
    for (const TextProblem& problem : problems_) listener_->error(problem.kind, problem.message.c_str(), problem.line);
    listener_->finished(placed_);
  }

 private:
  void place(const PlacedInstance& instance) {
    const std::optional<EntityType> type = typeOf(instance.type);
    if (!type) return problem("entity type '" + instance.type + "' is not known", instance);
    const J::Concept group{J::Group::find(instance.group.c_str())};
    if (!group.valid()) return problem("group '" + instance.group + "' is not in an open database", instance);
    if (listener_ && !listener_->acceptInstance(instance.name.c_str(), instance.type.c_str())) return;
    if (!store(instance, *type, group)) {
      return problem("instance '" + instance.name + "' could not be stored", instance);
    }
    ++placed_;
  }

  // The instance's facts are replaced whole, so that a placement read again may change its type and group.
  bool store(const PlacedInstance& instance, const EntityType& type, const J::Concept& group) {
    if (storedTypes_.count(type.name) == 0) {
      if (!storeEntityType(type, database_)) return false;
      storedTypes_.insert(type.name);
    }
    J::Concept placed = conceptOf(entityInstanceLabel(instance.name).c_str(), database_);
    const J::Concept isa("isa");
    const J::Concept instanceKind = conceptOf(kEntityInstanceKind, database_);
    const J::Concept typeConcept(entityTypeLabel(type.name).c_str());
    const J::Concept standsOn = conceptOf(kGroupRelation, database_);
    if (!placed.valid() || !isa.valid() || !instanceKind.valid() || !typeConcept.valid() || !standsOn.valid()) {
      return false;
    }
    forgetFacts(placed, isa);
    forgetFacts(placed, standsOn);
    return placed.let(isa, J::ConceptValue(instanceKind)) == 0 && placed.let(isa, J::ConceptValue(typeConcept)) == 0 &&
           placed.let(standsOn, J::ConceptValue(group)) == 0;
  }

  // The type of that name: one of the schema's when a schema was given, as the process knows it.
  std::optional<EntityType> typeOf(const std::string& name) const {
    if (limited_ && schemaTypes_.count(name) == 0) return std::nullopt;
    return knownEntityType(name);
  }

  void problem(std::string message, const PlacedInstance& instance) {
    problems_.push_back({Listener::kDataError, std::move(message), instance.line});
  }

  bool limited_;
  std::set<std::string> schemaTypes_;
  // The types this reading stored already.
  std::set<std::string> storedTypes_;
  J::Database database_;
  Listener* listener_;
  std::vector<TextProblem> problems_;
  unsigned int placed_ = 0;
};

class PlacementObject : public Com::ComObject<Placement> {
 public:
  Com::Result read(Net::ReadStream* stream, Schema* schema, const J::Database& database,
                   Listener* listener) override {
    std::string text;
    if (!readWholeStream(stream, text)) return kFailed;
    PlacementReading(schema, database, listener).read(text);
    return Com::kOk;
  }
};

const Com::ClassRegistrar<Com::NonAggregatableClassFactory<PlacementObject>> registrar(kPlacementClassId);

}  // namespace

}  // namespace GameDev
