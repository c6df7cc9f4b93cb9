// The creator record in a real knowledge base: after addCreateMarkup, without the record, without the relation
// concept and for an object without a concept; the concept-name helpers; and after the markup is cleaned up
// (as on a project's close after saving) and its database closed, the next record finds its concepts again in
// the database open then.
#include <gtest/gtest.h>

#include "helpers_test_support.h"
#include "jewidgets/markup.h"
#include "jserver/group.h"
#include "jserver/zone.h"

namespace {

using JEditor::Markup;
using JEditor::MarkupImpl;

// Exercises the creator record kept in a knowledge base, then the helpers that split concept names
// and classify objects. The record tests go through Markup's static calls, which share the one
// MarkupImpl instance; that instance outlives a single call, so it has to be cleaned up between
// databases. Each fixture test starts with a new scene.j in its own temporary folder. The
// name-splitting test needs no database and runs from a table.
class MarkupTest : public HelpersTest::DatabaseFixture {
 protected:
  // Runs before the fixture's members are destroyed, so the markup is cleaned up while database_
  // is still there. A test may have cleaned up already or never made the instance, hence the
  // check.
  void TearDown() override {
    if (MarkupImpl::exists()) MarkupImpl::instance().cleanup();
  }
};

TEST_F(MarkupTest, TheEditorsRecordIsReadBack) {
  const J::Zone hall = J::Zone::create("Hall", database_);
  const J::Group door = J::Group::create("Door", hall.root(), database_);
  const J::Group window = J::Group::create("Window", hall.root(), database_);
  EXPECT_FALSE(J::Concept("_Tools_CreatorPackage").valid());
  EXPECT_EQ(Markup::creatorPackage(door), "") << "no relation concept yet";
  // An empty and a null QString both compare equal to "", so this second check is what shows that
  // the answer is empty but not null.
  EXPECT_FALSE(Markup::creatorPackage(door).isNull());

  Markup::addCreateMarkup(door);
  EXPECT_EQ(Markup::creatorPackage(door), Markup::JEditorCreator);
  EXPECT_EQ(Markup::creatorPackage(window), "") << "no record";
  EXPECT_TRUE(J::Concept("_Tools_CreatorPackage").isa(J::Concept("_Tools_DesignAttribute")));

  // A null name gives a group without a concept, so there is nothing to hang the record on and the
  // call must leave no trace.
  const J::Group unnamed = J::Group::create(nullptr, J::Database::transient());
  ASSERT_TRUE(unnamed.valid());
  Markup::addCreateMarkup(unnamed);
  EXPECT_EQ(Markup::creatorPackage(unnamed), "") << "an object without a concept";
  EXPECT_EQ(Markup::MaxExporterCreator, "JMaxExporter");
  EXPECT_EQ(Markup::MayaExporterCreator, "JMayaExporter");
}

TEST_F(MarkupTest, AfterCleanupTheConceptsAreFoundAgainInTheDatabasesOpenThen) {
  J::Zone hall = J::Zone::create("Hall", database_);
  J::Group door = J::Group::create("Door", hall.root(), database_);
  Markup::addCreateMarkup(door);
  ASSERT_EQ(Markup::creatorPackage(door), "JEditor");
  // Saved before the close, because the end of the test reads this record from scene.j again.
  ASSERT_EQ(database_.save(), 0u);
  MarkupImpl::instance().cleanup();
  EXPECT_FALSE(MarkupImpl::exists());
  // The object handles are emptied before the database handle, so none of them still refers to
  // scene.j when next.j is opened.
  hall = J::Zone();
  door = J::Group();
  database_ = J::Database();

  J::Database next = open("next.j");
  ASSERT_TRUE(next.valid());
  const J::Zone yard = J::Zone::create("Yard", next);
  const J::Group gate = J::Group::create("Gate", yard.root(), next);
  Markup::addCreateMarkup(gate);
  EXPECT_TRUE(MarkupImpl::instance().creatorRelation().valid());
  EXPECT_EQ(Markup::creatorPackage(gate), "JEditor");

  // Opened while next.j is still open: a record from before the cleanup must be readable beside
  // the new one.
  J::Database first = open("scene.j");
  ASSERT_TRUE(first.valid());
  EXPECT_EQ(Markup::creatorPackage(J::Group::find("Door", first)), "JEditor") << "the saved record";
}

// The split is at the first '$': "A$B$C" gives "A" and "B$C". Without a '$' both helpers return
// the whole name, and a '$' at either end leaves that side empty.
TEST(ConceptNameTest, ClassAndObjectParts) {
  const struct {
    const char* concept;
    const char* className;
    const char* objectName;
  } cases[] = {{"JtMover$Door", "JtMover", "Door"}, {"Door", "Door", "Door"}, {"A$B$C", "A", "B$C"},
               {"$Door", "", "Door"},              {"JtMover$", "JtMover", ""}, {"", "", ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(JEditor::objConToClassCon(QString::fromUtf8(c.concept)), QString::fromUtf8(c.className)) << c.concept;
    EXPECT_EQ(JEditor::objConToObjName(QString::fromUtf8(c.concept)), QString::fromUtf8(c.objectName)) << c.concept;
  }
}

class ConceptOfObjectTest : public HelpersTest::DatabaseFixture {};

TEST_F(ConceptOfObjectTest, ClassConceptsAndStoredObjects) {
  const J::Zone hall = J::Zone::create("Hall", database_);
  const J::Group door = J::Group::create("Door", hall.root(), database_);
  EXPECT_EQ(JEditor::objToClassCon(door), "JtMover");
  EXPECT_EQ(JEditor::objToClassCon(hall), "JtCell");
  const J::Group unnamed = J::Group::create(nullptr, J::Database::transient());
  EXPECT_EQ(JEditor::objToClassCon(unnamed), "");
  // The named group in the database counts as heavy; the transient one without a name and the
  // empty handle do not.
  EXPECT_TRUE(JEditor::heavyObject(door));
  EXPECT_FALSE(JEditor::heavyObject(unnamed));
  EXPECT_FALSE(JEditor::heavyObject(J::Group()));
}

}  // namespace
