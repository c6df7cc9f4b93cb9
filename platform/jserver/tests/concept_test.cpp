// Knowledge through the handles: facts with a concept, an integer, a float and a text read back by queries,
// affirming facts, is-a through a kind, the concept of a named object and of a kind, relocation into another
// database and the iteration of every concept.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "jserver/concept.h"
#include "jserver/kinds.h"
#include "jserver_test_support.h"

namespace {

using J::Concept;
using J::ConceptValue;
using J::Database;

// Each test starts with kb.j mounted for reading, changing and creating. An invalid database is a
// fatal failure in SetUp, so gtest does not run the test body at all.
class ConceptTest : public JServerTest::DatabaseFixture {
 protected:
  void SetUp() override {
    database_ = open("kb.j", Database::kReadModifyCreate);
    ASSERT_TRUE(database_.valid());
  }
  // Makes a concept without a kind, since the second argument is an invalid concept. The check is
  // an EXPECT because a gtest ASSERT cannot be used in a function that returns a value; after a
  // failure the test goes on with an invalid handle.
  Concept make(const char* label) {
    Concept made = Concept::create(label, Concept(), database_);
    EXPECT_TRUE(made.valid()) << label;
    return made;
  }
  // "key value" of every fact of the query, as the value texts give them.
  static std::vector<std::string> facts(J::Query query) {
    std::vector<std::string> found;
    for (; query.valid(); query.next()) {
      // A fact with key speed and the int value 12 becomes "speed 12". Both texts are copied into
      // strings before they are joined.
      found.push_back(std::string(Concept::valueAsText(query.key())) + " " +
                      std::string(Concept::valueAsText(query.current())));
    }
    return found;
  }

  // Held for the whole test, because releasing the last handle of a database unmounts it.
  Database database_;
};

TEST_F(ConceptTest, FactsOfEveryKindOfValueReadBack) {
  Concept tank = make("tank");
  Concept enemy = make("enemy");
  Concept side = make("side");
  Concept speed = make("speed");
  Concept weight = make("weight");
  Concept title = make("title");
  // let answers 0 when the fact is taken; a refusal sets the top bit of the result instead.
  EXPECT_EQ(tank.let(side, enemy), 0u);
  EXPECT_EQ(tank.let(speed, ConceptValue(12)), 0u);
  EXPECT_EQ(tank.let(weight, ConceptValue(1.5f)), 0u);
  EXPECT_EQ(tank.let(title, ConceptValue("Tiger")), 0u);

  J::Query bySpeed = J::Query::create(tank, speed);
  ASSERT_TRUE(bySpeed.valid());
  // The kind is checked apart from the number, so an int that came back as a float would fail
  // here.
  EXPECT_EQ(bySpeed.current().kind(), ConceptValue::kInt);
  EXPECT_EQ(bySpeed.current().asInt(), 12);
  EXPECT_FALSE(bySpeed.light());
  J::Query byWeight = J::Query::create(tank, weight);
  EXPECT_EQ((*byWeight).kind(), ConceptValue::kFloat);
  EXPECT_EQ((*byWeight).asFloat(), 1.5f);
  J::Query bySide = J::Query::create(tank, side);
  EXPECT_TRUE(bySide.current().asConcept() == enemy);
  EXPECT_EQ(std::string(Concept::valueAsText(J::Query::create(tank, title).current())), "Tiger");

  std::vector<std::string> all = facts(J::Query::create(tank));
  // Sorted before comparing, so the test does not depend on the order in which the query visits
  // the facts.
  std::sort(all.begin(), all.end());
  EXPECT_EQ(all, (std::vector<std::string>{"side enemy", "speed 12", "title Tiger", "weight 1.5"}));

  EXPECT_TRUE(J::Query::affirm(tank, speed, ConceptValue(12)));
  EXPECT_TRUE(J::Query::affirm(tank, side, enemy));
  EXPECT_TRUE(J::Query::affirm(tank, title, ConceptValue("Tiger")));
  EXPECT_FALSE(J::Query::affirm(tank, speed, ConceptValue(13)));
  // The kind counts as well as the number: 12.0f equals 12 numerically, but the stored fact is an
  // int and is not affirmed.
  EXPECT_FALSE(J::Query::affirm(tank, speed, ConceptValue(12.0f)));
  EXPECT_FALSE(J::Query::affirm(tank, weight, enemy));
}

TEST_F(ConceptTest, RefusedFactsAndConcepts) {
  Concept tank = make("tank");
  // The tests look at the top bit alone, so they hold whatever the lower bits of a failure code
  // say. First the key is invalid, then the value is empty, then the owner is invalid.
  EXPECT_NE(tank.let(Concept(), ConceptValue(1)) & 0x80000000u, 0u);
  EXPECT_NE(tank.let(tank, ConceptValue()) & 0x80000000u, 0u);
  EXPECT_NE(Concept().let(tank, ConceptValue(1)) & 0x80000000u, 0u);
  // The name is already taken by the concept made above, so a second create gives an invalid
  // handle and not the existing concept.
  EXPECT_FALSE(Concept::create("tank").valid());
  EXPECT_FALSE(Concept::create("").valid());
  EXPECT_FALSE(Concept::create(nullptr).valid());
  EXPECT_FALSE(Concept::find("nothing").valid());
  EXPECT_FALSE(J::Query::create(Concept()).valid());
  // A value that holds nothing reads as an empty text. A null pointer would not do, as std::string
  // cannot be built from one.
  EXPECT_EQ(std::string(Concept::valueAsText(ConceptValue())), "");
}

TEST_F(ConceptTest, IsaThroughAKind) {
  Concept animal = make("animal");
  Concept dog = Concept::create("dog", animal, database_);
  ASSERT_TRUE(dog.valid());
  // puppy has dog as its kind, and dog has animal, so puppy.isa(animal) holds only if isa climbs
  // more than one step.
  Concept puppy = Concept::create("puppy", dog, database_);
  EXPECT_TRUE(dog.isa(animal));
  EXPECT_TRUE(puppy.isa(animal));
  EXPECT_FALSE(animal.isa(dog));
  // An invalid concept is neither a kind of anything nor of any kind, on whichever side it stands.
  EXPECT_FALSE(dog.isa(Concept()));
  EXPECT_FALSE(Concept().isa(animal));
  // The kind given at creation does not change the class: dog is of kind animal, yet its type is
  // that of Concept.
  EXPECT_EQ(dog.type(), Concept::classType());
  EXPECT_TRUE(Concept::cast(dog) == dog);
  EXPECT_FALSE(J::Group::cast(dog).valid());
  // dog was made from a label, not from an object, so there is no object behind it to hand back.
  EXPECT_FALSE(dog.object().valid());
  EXPECT_EQ(std::string(dog.name()), "dog");

  std::vector<std::string> labels;
  for (J::ConceptIterator all = J::ConceptIterator::create(Concept(), 0); all.valid(); all.next()) {
    labels.push_back(std::string(all.current().name()));
  }
  EXPECT_TRUE(std::is_sorted(labels.begin(), labels.end()));
  // Counts each label instead of comparing the whole list, so other concepts in the iteration do
  // no harm while a repeated one is still caught.
  for (const char* label : {"animal", "dog", "puppy"}) {
    EXPECT_EQ(std::count(labels.begin(), labels.end(), label), 1) << label;
  }
}

TEST_F(ConceptTest, TheConceptOfANamedObjectAndOfItsKind) {
  J::Group root = J::Group::create("root", database_);
  // The concept of an object is named after its kind and its own name with a $ between them, here
  // JtMover and root. Building one from that text gives the same concept.
  Concept named(root);
  ASSERT_TRUE(named.valid());
  EXPECT_EQ(std::string(named.name()), "JtMover$root");
  EXPECT_TRUE(named.object() == root);
  EXPECT_TRUE(Concept("JtMover$root") == named);
  Concept kind(J::Group::classType());
  ASSERT_TRUE(kind.valid());
  EXPECT_EQ(std::string(kind.name()), "JtMover");
  EXPECT_TRUE(named.isa(kind));
  // An object handle that is invalid has no concept, and neither has class type 0, the type that
  // an invalid handle reports.
  EXPECT_FALSE(Concept(J::Group()).valid());
  EXPECT_FALSE(Concept(0u).valid());
}

TEST_F(ConceptTest, RelocateMovesAConceptIntoAnotherDatabase) {
  Database other = open("other.j", Database::kReadModifyCreate);
  Concept tank = make("tank");
  // The key stays behind in database_, so tank is moved while it holds a fact whose key belongs to
  // the database it leaves.
  EXPECT_EQ(tank.let(make("speed"), ConceptValue(3)), 0u);
  ASSERT_TRUE(Concept::find("tank", database_).valid());
  Concept moved = tank.relocate(other, true);
  ASSERT_TRUE(moved.valid());
  EXPECT_TRUE(Database::find(moved) == other);
  EXPECT_TRUE(Concept::find("tank", other).valid());
  EXPECT_FALSE(Concept::find("tank", database_).valid());
  // tank is now found in the other database, since the look-up names none. Relocating it to an
  // invalid database gives an invalid handle.
  EXPECT_FALSE(Concept::find("tank").relocate(Database(), true).valid());
}

}  // namespace
