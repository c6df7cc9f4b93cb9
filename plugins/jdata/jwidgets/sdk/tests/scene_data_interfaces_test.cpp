// The scene-data services found through the registry by their keys, as the plug-ins find them: absent until
// registered, then as their own interfaces, the builders' optional interfaces by cross cast.
#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>

#include "jdata_test_support.h"
#include "jejwidgets/j_child_item_builder.h"
#include "jejwidgets/j_menu_item_builder.h"
#include "jejwidgets/lookups.h"
#include "jejwidgets/visualisee.h"
#include "jejwidgets/visualiser_makers.h"
#include "jemanager/tree_item.h"
#include "jserver/cluster_instance.h"
#include "jserver/mesh.h"

namespace {

using JEditor::JData;
using JEditor::JFileHandler;
using JEditor::JObjectItemBuilder;
using JEditor::VisManager;

// Uses plain TEST rather than the fixture, so nothing has been registered beforehand. The first
// two checks run before a manager exists. The same lookups are then repeated with a FakeManager
// whose registry is still empty, so both situations must give null rather than fail.
TEST(SceneDataInterfacesTest, NothingIsFoundWithoutAManagerOrBeforeRegistration) {
  EXPECT_FALSE(JData::find());
  EXPECT_EQ(JFileHandler::find(), nullptr);
  WidgetsTest::FakeManager manager;
  EXPECT_FALSE(JData::find());
  EXPECT_FALSE(VisManager::find());
  EXPECT_EQ(JFileHandler::find(), nullptr);
  EXPECT_EQ(JObjectItemBuilder::find(QStringLiteral("JtMover")), nullptr);
}

// Adds nothing to DialogFixture except a suite name for the tests below, which take manager_,
// data_, hall_ and group() from it.
class RegisteredTest : public JDataTest::DialogFixture {};

// The data tool is found without being added here, because the fixture has already set it up; the
// visualiser, the file handler and the builders are registered by the test itself.
TEST_F(RegisteredTest, TheToolsHandlerAndBuildersAreFoundByTheirKeys) {
  Utils::Ref<JDataTest::FakeVisManager> vis(new JDataTest::FakeVisManager);
  manager_.plugins().addTool(QStringLiteral("vesk/core/visualiser"), vis);
  JDataTest::FakeJFileHandler files;
  // The handler and both builders are locals registered by address, so they are declared in the
  // scope of the lookups that must return those same addresses.
  manager_.plugins().registerBuilder(&files);
  JDataTest::CreatingBuilder mover(QStringLiteral("JtMover"), QStringLiteral("Group"), J::Group::classType());
  JDataTest::PropertiesBuilder zone(QStringLiteral("JtZone"), QStringLiteral("Zone"), J::Zone::classType());
  manager_.plugins().registerBuilder(&mover);
  manager_.plugins().registerBuilder(&zone);

  EXPECT_EQ(JData::find().get(), data_.get());
  EXPECT_EQ(VisManager::find().get(), vis.get());
  EXPECT_EQ(JFileHandler::find(), &files);
  // The type key is that of the whole family of object-item builders; the name, such as JtMover,
  // picks one builder within it.
  EXPECT_EQ(mover.type(), "vesk/core/jdata/jobjectitem");
  EXPECT_EQ(JObjectItemBuilder::find(QStringLiteral("JtMover")), &mover);
  // The group named Door leads to the builder named JtMover, so the lookup goes by the object's
  // class and not by its own name.
  EXPECT_EQ(JObjectItemBuilder::forObject(group("Door")), &mover) << "by the class part of its concept";
  EXPECT_EQ(JObjectItemBuilder::forObject(group(nullptr)), nullptr) << "an unnamed object has no class to look up";

  // The lookup returns the common builder interface. An optional interface is a sibling base,
  // reachable only by dynamic_cast, and null means that the builder does not offer it: this one
  // has properties, but neither creation nor MaxScript.
  JObjectItemBuilder* found = JObjectItemBuilder::find(QStringLiteral("JtZone"));
  EXPECT_NE(dynamic_cast<JEditor::JOIBProperties*>(found), nullptr);
  EXPECT_EQ(dynamic_cast<JEditor::JOIBCreateObject*>(found), nullptr);
  EXPECT_EQ(dynamic_cast<JEditor::JOIBMaxScript*>(found), nullptr);

  // The spy has to be connected before setScale, since it counts only signals emitted after its
  // construction. The value 2.5 is exact in binary floating point, so comparing with == is sound.
  QSignalSpy scale(VisManager::find().get(), &VisManager::changedScale);
  vis->setScale(2.5f);
  EXPECT_EQ(VisManager::find()->sceneScale(), 2.5f);
  EXPECT_EQ(scale.count(), 1);
}

// Covers the free functions of lookups.h, which give plain pointers where the static find
// functions for the tools give references.
TEST_F(RegisteredTest, TheLookUpsFindToolsAndBuildersByKeyClassTypeAndObject) {
  EXPECT_EQ(JEditor::getJData(), data_.get());
  // Only the data tool is present at this point, so the other two lookups must give null before
  // the visualiser is added.
  EXPECT_EQ(JEditor::getVisManager(), nullptr);
  EXPECT_EQ(JEditor::getJFileHandler(), nullptr);
  Utils::Ref<JDataTest::FakeVisManager> vis(new JDataTest::FakeVisManager);
  manager_.plugins().addTool(QStringLiteral("vesk/core/visualiser"), vis);
  EXPECT_EQ(JEditor::getVisManager(), vis.get());

  JDataTest::PlainBuilder mover(QStringLiteral("JtMover"), QStringLiteral("Group"), J::Group::classType());
  JDataTest::PlainBuilder zone(QStringLiteral("JtCell"), QStringLiteral("Zone"), J::Zone::classType());
  manager_.plugins().registerBuilder(&mover);
  manager_.plugins().registerBuilder(&zone);
  EXPECT_EQ(JEditor::findObjectItemBuilder(QStringLiteral("JtCell")), &zone);
  // Three routes lead to a builder: its key, the class type it was built with, and an object. A
  // class no builder claims, here Mesh, and an empty object both give null.
  EXPECT_EQ(JEditor::findObjectItemBuilder(J::Group::classType()), &mover);
  EXPECT_EQ(JEditor::findObjectItemBuilder(J::Mesh::classType()), nullptr);
  EXPECT_EQ(JEditor::findObjectItemBuilder(group("Door")), &mover);
  EXPECT_EQ(JEditor::findObjectItemBuilder(J::Object()), nullptr);
  // PlainBuilder was given only the singular "Group", so the default plural appends an s.
  EXPECT_EQ(mover.pluralLabel(), "Groups") << "the plural a builder does not give";
}

// The second name of an overridable forwards to the first unless a builder overrides it.
TEST(SceneDataInterfaces, SecondNamesForwardToTheFirst) {
  // One local object implements both the builder and the item interface, so a single instance can
  // check the forwarding of each.
  struct Child : JEditor::JChildItemBuilder, JEditor::JChildItem {
    QString name() override { return QStringLiteral("child"); }
    Utils::Vector<Utils::Ref<JEditor::TreeItem>> children(const J::Object&) override { return {}; }
    bool hasChildren(const J::Object&) override { return false; }
    QString label() override { return QStringLiteral("Thing"); }
    // Accepting only class 7 makes the forwarding visible: offersCreation must answer true for 7
    // and false for 8, which a constant default could not do.
    bool acceptsClass(unsigned int classType) override { return classType == 7; }
    Utils::Ref<JEditor::TreeItem> createAtPick(const J::RayInfo&, const J::Group&) override { return {}; }
    Utils::Ref<JEditor::TreeItem> createOn(const J::Object&, int, int) override { return {}; }
    bool canCreate() override { return true; }
    bool sameAs(JEditor::JChildItem* other) override { return other == this; }
  } child;
  EXPECT_TRUE(child.offersCreation(7));
  EXPECT_FALSE(child.offersCreation(8));
  EXPECT_TRUE(child.sameItem(&child));
  EXPECT_EQ(child.type(), "vesk/core/jdata/jchilditem");

  // Overrides only createMenuItems and counts its calls, so a count of 1 after menuItems proves
  // that the call was passed on exactly once. The null menu is harmless because the override
  // ignores it.
  struct Menu : JEditor::JMenuItemBuilder {
    QString name() override { return QStringLiteral("menu"); }
    Utils::Ref<JEditor::RefHolder> createMenuItems(const J::Object&, QMenu*) override {
      ++made;
      return JEditor::RefHolder::create();
    }
    int made = 0;
  } menu;
  EXPECT_TRUE(menu.menuItems(J::Object(), nullptr));
  EXPECT_EQ(menu.made, 1);
  EXPECT_EQ(menu.type(), "vesk/core/jdata/jmenuitem");
}

TEST_F(RegisteredTest, VisualiseesAreEqualOfOneKindOverTheSameObjects) {
  const J::Group door = group("Door");
  const J::Group gate = group("Gate");
  // An empty cluster instance is enough here, since the comparisons need only the same handle on
  // both sides.
  const J::ClusterInstance none;
  const JEditor::GroupVisualisee doorMark(door);
  struct Case {
    Utils::Ref<JEditor::Visualisee> other;
    bool equal;
    const char* what;
  };
  // Each row is compared with doorMark. Only the first, a separate visualisee of the same group,
  // is equal, so equality goes by content and not by address.
  const std::vector<Case> cases = {
      {new JEditor::GroupVisualisee(door), true, "the same group"},
      {new JEditor::GroupVisualisee(gate), false, "another group"},
      {new JEditor::ZoneVisualisee(hall_), false, "a zone"},
      {new JEditor::ClusterTransformVisualisee(none, 0), false, "a cluster transform"},
  };
  for (const Case& test : cases) EXPECT_EQ(doorMark.equals(*test.other), test.equal) << test.what;
  EXPECT_EQ(doorMark.typeName(), "Group");
  EXPECT_TRUE(doorMark.object() == door);
  // Both are built from the same geometry, cluster and number 3, so only their kind can make them
  // unequal. Within one kind the number counts too: 3 equals 3 but not 4.
  const JEditor::ClusteredGeomVisualisee clustered(J::Geom(), none, 3);
  const JEditor::ClusterGeomBoxVisualisee box(J::Geom(), none, 3);
  EXPECT_FALSE(clustered.equals(box)) << "the same objects, another kind";
  EXPECT_TRUE(clustered.equals(JEditor::ClusteredGeomVisualisee(J::Geom(), none, 3)));
  EXPECT_FALSE(clustered.equals(JEditor::ClusteredGeomVisualisee(J::Geom(), none, 4)));
}

TEST_F(RegisteredTest, AKindIsDrawnByTheMakerFiledUnderItsTypeNameUntilWithdrawn) {
  Utils::Ref<JEditor::Visualisee> doorMark(new JEditor::GroupVisualisee(group("Door")));
  Utils::Ref<JEditor::Visualisee> hallMark(new JEditor::ZoneVisualisee(hall_));
  EXPECT_FALSE(doorMark->createVisualiser(0)) << "no maker filed yet";
  // Starts at -1, a type this test never asks for, so reading 1 later shows that the maker really
  // ran.
  JEditor::VisType askedType = -1;
  JEditor::VisualiserMakers::file("Group", [&](JEditor::Visualisee& visualisee, JEditor::VisType type) {
    askedType = type;
    return Utils::Ref<JEditor::Visualiser>(new JEditor::VisualiserImpl(type, &visualisee));
  });
  // The call goes from the visualisee to the maker filed under its type name, and the requested
  // type 1 must arrive both in the maker and in the visualiser it returns.
  const Utils::Ref<JEditor::Visualiser> made = doorMark->createVisualiser(1);
  ASSERT_TRUE(made);
  EXPECT_EQ(askedType, 1);
  EXPECT_EQ(made->type(), 1u);
  EXPECT_TRUE(made->visualisee() == doorMark->object());
  EXPECT_FALSE(hallMark->createVisualiser(0)) << "a zone is no group";
  // Withdrawing goes by the same type name as filing, and afterwards createVisualiser gives null
  // again, as it did at the start.
  JEditor::VisualiserMakers::withdraw("Group");
  EXPECT_FALSE(JEditor::VisualiserMakers::has("Group"));
  EXPECT_FALSE(doorMark->createVisualiser(0));
}

}  // namespace
