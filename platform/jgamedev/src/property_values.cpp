// The property-value component. A property of (subject, key) is marked by the fact (subject, mark, key),
// where the mark's relation tells the kind of its value; the value itself is the fact (subject, key, value),
// so a query of the subject shows it like any other fact. A bool is kept as the integer 0 or 1.
#include "jgamedev/property_values.h"

#include "jcom/class_factory_base.h"
#include "jcom/com_object.h"
#include "jgamedev/library.h"
#include "knowledge.h"

namespace GameDev {

namespace {

constexpr unsigned int kFailure = 0x80000000u;
constexpr Com::Result kNotFound = static_cast<Com::Result>(0x80000000u);
constexpr int kNotAProperty = -1;

// The mark of each value kind, in the order of ValueKind.
constexpr const char* kMarks[] = {
    "_GameDev_Property",        "_GameDev_TextProperty", "_GameDev_FloatProperty",
    "_GameDev_IntegerProperty", "_GameDev_BoolProperty", "_GameDev_ConceptProperty",
};
constexpr int kKindCount = sizeof kMarks / sizeof kMarks[0];

int kindOfProperty(const J::Concept& subject, const J::Concept& key) {
  if (!subject.valid() || !key.valid()) return kNotAProperty;
  for (int kind = 0; kind < kKindCount; ++kind) {
    const J::Concept mark(kMarks[kind]);
    if (mark.valid() && J::Query::affirm(subject, mark, J::ConceptValue(key))) return kind;
  }
  return kNotAProperty;
}

// Marks (subject, key) as a property of that kind, dropping any other mark of it.
bool mark(J::Concept subject, const J::Concept& key, ValueKind kind) {
  const J::Database database = J::Database::find(subject);
  for (const char* label : kMarks) forgetFact(subject, J::Concept(label), key);
  const J::Concept relation = conceptOf(kMarks[static_cast<int>(kind)], database);
  return relation.valid() && subject.let(relation, J::ConceptValue(key)) == 0;
}

class PropertyObject : public Com::ComObject<Property> {
 public:
  PropertyObject(const J::Concept& subject, const J::Concept& key) : subject_(subject), key_(key) {}

  J::Object subject() override { return subject_; }
  J::Object key() override { return key_; }

  PropertyValueKind valueKind() override {
    const int kind = kindOfProperty(subject_, key_);
    return {kind == kNotAProperty ? ValueKind::kNone : static_cast<ValueKind>(kind), 0};
  }

  J::Object valueObject(unsigned int number) override {
    if (number != 0 || valueKind().kind != ValueKind::kConcept) return J::Object();
    return firstValue(subject_, key_).asConcept();
  }

  unsigned int setConcept(const J::Concept& value) override { return set(ValueKind::kConcept, J::ConceptValue(value)); }
  unsigned int setText(const char* value) override { return set(ValueKind::kText, J::ConceptValue(value)); }
  unsigned int setFloat(float value) override { return set(ValueKind::kFloat, J::ConceptValue(value)); }
  unsigned int setInteger(int value) override { return set(ValueKind::kInteger, J::ConceptValue(value)); }
  unsigned int setBool(bool value) override { return set(ValueKind::kBool, J::ConceptValue(value ? 1 : 0)); }

 private:
  unsigned int set(ValueKind kind, const J::ConceptValue& value) {
    if (!subject_.valid() || !key_.valid() || !value.valid()) return kFailure;
    forgetFacts(subject_, key_);
    if (subject_.let(key_, value) != 0 || !mark(subject_, key_, kind)) return kFailure;
    return 0;
  }

  J::Concept subject_;
  J::Concept key_;
};

class PropertyValuesObject : public Com::ComObject<PropertyValues> {
 public:
  Com::Result findProperty(const J::Concept& subject, const J::Concept& key, Property** property) override {
    *property = nullptr;
    if (kindOfProperty(subject, key) == kNotAProperty) return kNotFound;
    *property = new PropertyObject(subject, key);
    return Com::kOk;
  }

  Com::Result createProperty(const J::Concept& subject, const J::Concept& key, Property** property) override {
    *property = nullptr;
    if (!subject.valid() || !key.valid()) return Com::kInvalidArgument;
    if (kindOfProperty(subject, key) == kNotAProperty && !mark(subject, key, ValueKind::kNone)) return kNotFound;
    *property = new PropertyObject(subject, key);
    return Com::kOk;
  }
};

const Com::ClassRegistrar<Com::NonAggregatableClassFactory<PropertyValuesObject>> registrar(kPropertyValuesClassId);

}  // namespace

}  // namespace GameDev
