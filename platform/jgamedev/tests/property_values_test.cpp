// Property values: each kind set, replaced and read back as facts that a query tells from plain facts, found
// again in a fresh process, and the failures for invalid concepts and empty values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamedev_test_support.h"
#include "jgamedev/property_values.h"
#include "jkit_testing/child_process.h"
#include "jserver/concept.h"

namespace {

using GameDev::Property;
using GameDev::ValueKind;
using J::Concept;
using J::ConceptValue;
using J::Database;

// Name of the environment variable through which the parent test gives the child the path of the
// database.
constexpr char kChildDatabase[] = "JGAMEDEV_PROPERTY_DATABASE";

// Several properties share the subject "door", so an existing concept is reused and only an
// unknown label makes a new one.
Concept findOrCreate(const char* label) {
  const Concept found(label);
  return found.valid() ? found : Concept::create(label);
}

// Looks the property up without creating any concept. It also checks that a failed result and a
// null property go together, so callers can test the pointer alone. A property that is found has
// its own reference, which the caller releases after the component is gone.
Property* find(const char* subject, const char* key) {
  auto* values = GameDevTest::create<GameDev::PropertyValues>(GameDev::kPropertyValuesClassId);
  Property* property = nullptr;
  const Com::Result result = values->findProperty(Concept(subject), Concept(key), &property);
  EXPECT_EQ(Com::failed(result), property == nullptr);
  values->release();
  return property;
}

// Makes the subject and the key first when they are missing, since a property needs two valid
// concepts. The caller releases the result.
Property* create(const char* subject, const char* key) {
  auto* values = GameDevTest::create<GameDev::PropertyValues>(GameDev::kPropertyValuesClassId);
  Property* property = nullptr;
  EXPECT_EQ(values->createProperty(findOrCreate(subject), findOrCreate(key), &property), Com::kOk);
  values->release();
  return property;
}

// The values of (subject, key) as their texts.
std::vector<std::string> valuesOf(const char* subject, const char* key) {
  std::vector<std::string> found;
  // Goes through all the facts of the pair, so a value that should have been replaced but is still
  // there shows up as an extra entry.
  for (J::Query facts = J::Query::create(Concept(subject), Concept(key)); facts.valid(); facts.next()) {
    found.emplace_back(Concept::valueAsText(facts.current()));
  }
  return found;
}

// What the five kinds leave; checked in the test process and again in a fresh one.
void expectTheFiveProperties() {
  // The kind of a property and the kind of the fact that stores it are separate columns because
  // they differ for booleans: "locked" reports kBool, while its fact is the integer 1.
  const struct {
    const char* key;
    ValueKind kind;
    ConceptValue::Kind stored;
    const char* text;
  } cases[] = {
      {"owner", ValueKind::kConcept, ConceptValue::kConcept, "guard"},
      {"title", ValueKind::kText, ConceptValue::kText, "Front door"},
      {"weight", ValueKind::kFloat, ConceptValue::kFloat, "1.5"},
      {"keys", ValueKind::kInteger, ConceptValue::kInt, "3"},
      {"locked", ValueKind::kBool, ConceptValue::kInt, "1"},
  };
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.key);
    Property* property = find("door", entry.key);
    ASSERT_NE(property, nullptr);
    EXPECT_EQ(property->valueKind().kind, entry.kind);
    EXPECT_TRUE(property->subject() == Concept("door"));
    EXPECT_TRUE(property->key() == Concept(entry.key));
    J::Query facts = J::Query::create(Concept("door"), Concept(entry.key));
    ASSERT_TRUE(facts.valid());
    EXPECT_EQ(facts.current().kind(), entry.stored);
    EXPECT_EQ(std::string(Concept::valueAsText(facts.current())), entry.text);
    // There must be no second fact, also for "owner", "title" and "locked", which were set twice.
    facts.next();
    EXPECT_FALSE(facts.valid());
    property->release();
  }
  Property* owner = find("door", "owner");
  // The concept value is at index 0. An index past the single value gives an invalid concept.
  EXPECT_TRUE(owner->valueObject(0) == Concept("guard"));
  EXPECT_FALSE(owner->valueObject(1).valid());
  owner->release();
  EXPECT_EQ(find("door", "colour"), nullptr) << "a plain fact is no property";
}

class PropertyValuesTest : public GameDevTest::GameDevFixture {
 protected:
  void SetUp() override {
    database_ = open("properties.j", Database::kReadModifyCreate);
    ASSERT_TRUE(database_.valid());
  }

  Database database_;
};

TEST_F(PropertyValuesTest, EachKindIsSetReplacedAndToldFromPlainFactsAlsoInAFreshProcess) {
  Concept door = findOrCreate("door");
  // A fact made directly on the concept, beside the properties. It must never be found as a
  // property and must still read "red" after the properties are set.
  ASSERT_EQ(door.let(findOrCreate("colour"), ConceptValue("red")), 0u);
  EXPECT_EQ(find("door", "owner"), nullptr);

  Property* owner = create("door", "owner");
  // A property that was created but not set exists with the kind kNone.
  EXPECT_EQ(owner->valueKind().kind, ValueKind::kNone);
  // The first value is there to be replaced. Later "thief" must have no "owner" fact left and
  // "guard" must be the only value.
  EXPECT_EQ(owner->setConcept(findOrCreate("thief")), 0u);
  EXPECT_EQ(owner->setConcept(findOrCreate("guard")), 0u);
  owner->release();
  Property* title = create("door", "title");
  // The replacement also changes the kind: the integer 7 must be gone and the text must be the
  // single value.
  EXPECT_EQ(title->setInteger(7), 0u);
  EXPECT_EQ(title->setText("Front door"), 0u);
  title->release();
  Property* weight = create("door", "weight");
  EXPECT_EQ(weight->setFloat(1.5f), 0u);
  weight->release();
  Property* keys = create("door", "keys");
  EXPECT_EQ(keys->setInteger(3), 0u);
  keys->release();
  Property* locked = create("door", "locked");
  // Setting false and then true leaves one fact with the text "1".
  EXPECT_EQ(locked->setBool(false), 0u);
  EXPECT_EQ(locked->setBool(true), 0u);
  locked->release();

  expectTheFiveProperties();
  EXPECT_TRUE(valuesOf("thief", "owner").empty()) << "the replaced concept value leaves no inverse fact";
  EXPECT_EQ(valuesOf("door", "colour"), (std::vector<std::string>{"red"}));
  // The fixture's handle is dropped before the child opens the same file, and the child then
  // repeats the checks on what it reads there.
  database_ = Database();
  EXPECT_EQ(JkitTesting::runTestsInChild("PropertyValuesChild.*",
                                         {std::string(kChildDatabase) + "=" + file("properties.j")}),
            0);
  EXPECT_TRUE(log_.errors->lines.empty());
}

// Run by the test above in a fresh process.
TEST(PropertyValuesChild, ThePropertiesReadBack) {
  // In a normal run the variable is not set and the test is skipped; only the parent test sets it.
  const char* path = getenv(kChildDatabase);
  if (!path) GTEST_SKIP() << "run by the parent test only";
  Database database = Database::open(path, Database::kRead);
  ASSERT_TRUE(database.valid());
  expectTheFiveProperties();
}

// The property is released and looked up again before it has a value, so being a property does not
// depend on having a fact. Creating it a second time returns the existing one with its value, not
// an emptied one.
TEST_F(PropertyValuesTest, ACreatedPropertyIsFoundBeforeItHasAValueAndCreatingItAgainKeepsItsValue) {
  Property* made = create("lamp", "lit");
  made->release();
  Property* found = find("lamp", "lit");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->valueKind().kind, ValueKind::kNone);
  EXPECT_EQ(found->setBool(true), 0u);
  found->release();
  Property* again = create("lamp", "lit");
  EXPECT_EQ(again->valueKind().kind, ValueKind::kBool);
  again->release();
  EXPECT_EQ(valuesOf("lamp", "lit"), (std::vector<std::string>{"1"}));
}

TEST_F(PropertyValuesTest, InvalidConceptsAndEmptyValuesAreRefused) {
  auto* values = GameDevTest::create<GameDev::PropertyValues>(GameDev::kPropertyValuesClassId);
  // Any pointer that is not null will do here, as it is never followed. It makes the null check
  // after the failed call meaningful: the call itself must have cleared it.
  Property* property = reinterpret_cast<Property*>(&values);
  EXPECT_NE(values->createProperty(Concept(), findOrCreate("key"), &property), Com::kOk);
  EXPECT_EQ(property, nullptr);
  EXPECT_NE(values->findProperty(findOrCreate("subject"), Concept(), &property), Com::kOk);
  EXPECT_EQ(property, nullptr);
  values->release();
  Property* made = create("subject", "key");
  // An invalid concept and a null text are refused with a code other than 0, and the property must
  // still have no value afterwards.
  EXPECT_NE(made->setConcept(Concept()), 0u);
  EXPECT_NE(made->setText(nullptr), 0u);
  EXPECT_EQ(made->valueKind().kind, ValueKind::kNone);
  made->release();
}

}  // namespace
