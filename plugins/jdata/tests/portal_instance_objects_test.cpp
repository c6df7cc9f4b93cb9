// Transition and portal instances in the scene-data tree over the sample database: shown and edited only,
// the portal entry that follows the instance's active flag, the pair switch of "hall door" and its neighbour
// as one undo step (alone for a portal instance without neighbour), and the snapshot's load-through and
// active flags, which undo never uses to make or delete a portal instance.

#include "jejwidgets/instance_builder_base.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jemanager/history_manager.h"
#include "jemanager/manager.h"
#include "jserver/kinds.h"
#include "jserver/portal.h"
#include "menu_entries.h"
#include "portal_instance/portal_instance_builder.h"
#include "portal_instance/portal_instance_data.h"
#include "portal_instance/portal_instance_item.h"
#include "scene_tree_support.h"
#include "transition_instance/transition_instance_builder.h"
#include "transition_instance/transition_instance_data.h"

namespace JDataTest {
namespace {

// Calls the builders, items and snapshots of transition and portal instances directly and checks
// the outcome in the engine, the tool's load-through flag and the undo history. portal() looks an
// instance up by name at each call, so a check after a switch, undo or redo asks the engine
// afresh. The pair tests need "hall door" and "garden door" to be linked, which SetUp makes sure
// of first. Switching goes through the portal item's own slots, which file the undo step; the
// snapshot tests call read, write, create, find and destroy themselves.
J::PortalInstance portal(const char* name) { return J::PortalInstance::find(name); }

class PortalInstanceObjects : public SceneTree {
 protected:
  void SetUp() override {
    SceneTree::SetUp();
    database_ = openSample();
    ASSERT_TRUE(database_.valid());
    ASSERT_TRUE(portal("hall door").valid() && portal("hall door").neighbour() == portal("garden door"));
  }

  // Makes a new item at each call, independent of the rows in the tree. In a call such as
  // itemOf("hall door")->onUnsetPortalActive() the reference keeps it alive until the statement
  // ends.
  Utils::Ref<JEditor::PortalInstanceItem> itemOf(const char* name) {
    return Utils::Ref<JEditor::PortalInstanceItem>(new JEditor::PortalInstanceItem(J::Object(portal(name))));
  }
  JEditor::HistoryManager& history() { return *JEditor::Manager::instance()->historyManager(); }

  // Kept for the whole test, as "side door" is created in it later.
  J::Database database_;
};

TEST_F(PortalInstanceObjects, BothKindsOfferPropertiesAndRelocateOnlyAndThePortalEntryFollowsActive) {
  const Utils::Ref<JEditor::TreeItem> transition =
      JEditor::TransitionInstanceBuilder::instance().createConceptItem(instance("crate"));
  // The list needs one element type, so the portal item's reference is converted to a plain
  // TreeItem reference.
  for (const Utils::Ref<JEditor::TreeItem>& item : {transition, Utils::Ref<JEditor::TreeItem>(itemOf("hall door"))}) {
    SCOPED_TRACE(item->typeText().toStdString());
    const QStringList menu = menuOf(*item);
    // Just the first three entries are compared, because the portal's menu goes on with its pair
    // entry.
    EXPECT_EQ(menu.mid(0, 3), (QStringList{"Properties", "-", "Relocate"}));
    EXPECT_FALSE(menu.contains("Delete"));
    EXPECT_FALSE(menu.contains("Duplicate"));
  }
  EXPECT_FALSE(menuOf(*transition).contains("Deactivate portal pair"));
  EXPECT_EQ(menuOf(*itemOf("hall door")).last(), "Deactivate portal pair");
  // Switches the engine's flag directly. The next item builds its menu anew and must offer the
  // opposite action.
  portal("hall door").setActive(false);
  EXPECT_EQ(menuOf(*itemOf("hall door")).last(), "Activate portal pair");
}

TEST_F(PortalInstanceObjects, ThePairSwitchesTogetherAndOneUndoRestoresBoth) {
  // Called on one half of the pair; the other must follow without a call of its own.
  itemOf("hall door")->onUnsetPortalActive();
  EXPECT_FALSE(portal("hall door").active());
  EXPECT_FALSE(portal("garden door").active());
  // Two instances changed but one step was filed, so a single undo below has to restore both.
  ASSERT_EQ(history().undoCount(), 1) << "one compound step";
  EXPECT_EQ(history().undoItem(0)->undoText(), "Deactivate Portal Pair");
  history().undo();
  EXPECT_TRUE(portal("hall door").active());
  EXPECT_TRUE(portal("garden door").active());
  history().redo();
  EXPECT_FALSE(portal("hall door").active());
  EXPECT_FALSE(portal("garden door").active());

  // Started from the other half this time, so the link works both ways. The redone step stays in
  // the history and this one is added: 1 + 1 = 2.
  itemOf("garden door")->onSetPortalActive();
  EXPECT_TRUE(portal("hall door").active());
  EXPECT_TRUE(portal("garden door").active());
  EXPECT_EQ(history().undoCount(), 2);
}

TEST_F(PortalInstanceObjects, APortalInstanceWithoutNeighbourSwitchesAloneAsOneStep) {
  // No neighbour is set, so the switch has one instance to change. The linked pair must stay
  // active, which shows that nothing beyond the neighbour is touched.
  const J::PortalInstance side = J::PortalInstance::create("side door", J::Portal::find("door"), group("doorway"),
                                                           database_);
  ASSERT_TRUE(side.valid() && !side.neighbour().valid());
  itemOf("side door")->onUnsetPortalActive();
  EXPECT_FALSE(portal("side door").active());
  EXPECT_TRUE(portal("hall door").active());
  EXPECT_TRUE(portal("garden door").active());
  ASSERT_EQ(history().undoCount(), 1);
  history().undo();
  EXPECT_TRUE(portal("side door").active());
}

TEST_F(PortalInstanceObjects, TheLoadThroughFlagAloneWritesOnceThenReportsNothing) {
  const J::PortalInstance hall = portal("hall door");
  JEditor::PortalInstanceData recorded;
  // Must be read before the flag is changed: this snapshot holds "on", while the one read after
  // setLoadThrough holds "off".
  recorded.read(hall, false);
  tool()->setLoadThrough(hall, false);
  JEditor::PortalInstanceData now;
  now.read(hall, false);
  EXPECT_FALSE(recorded.equals(now));
  // write returns whether it changed anything. The first call turns the tool's flag from off to on
  // and returns true; the second finds it on already and returns false.
  EXPECT_TRUE(recorded.write(hall, false));
  EXPECT_TRUE(tool()->isLoadThrough(hall));
  EXPECT_FALSE(recorded.write(hall, false)) << "nothing left to change";
  now.read(hall, false);
  EXPECT_TRUE(recorded.equals(now));
}

TEST_F(PortalInstanceObjects, UndoNeverMakesOrDeletesTransitionOrPortalInstances) {
  JEditor::PortalInstanceData portalData;
  // The snapshot is filled first, so the invalid results below do not come from empty data.
  portalData.read(portal("hall door"), false);
  EXPECT_FALSE(portalData.create().valid());
  EXPECT_FALSE(portalData.find().valid());
  // Must leave the instance in place, as the next line checks by looking it up again.
  portalData.destroy();
  EXPECT_TRUE(portal("hall door").valid());
  JEditor::TransitionInstanceData transitionData;
  EXPECT_FALSE(transitionData.create().valid());
  EXPECT_FALSE(transitionData.find().valid());
}

TEST_F(PortalInstanceObjects, TheTransitionInstanceBuilderAnswersItsRow) {
  JEditor::JObjectItemBuilder* builder = JEditor::findObjectItemBuilder(QStringLiteral("JtTransitionInstance"));
  ASSERT_NE(builder, nullptr);
  EXPECT_EQ(builder->name(), "JtTransitionInstance");
  EXPECT_EQ(builder->label(), "TransitionInstance");
  EXPECT_EQ(builder->pluralLabel(), "TransitionInstances");
  EXPECT_FALSE(builder->isAsset());
  EXPECT_EQ(builder->classType(), J::TransitionInstance::classType());
  EXPECT_EQ(JEditor::findObjectItemBuilder(J::TransitionInstance::classType()), builder);
  // What a builder can do shows in the interfaces it implements. This one has properties but
  // neither way of creating an object, which fits a snapshot that makes none.
  EXPECT_TRUE(dynamic_cast<JEditor::JOIBProperties*>(builder));
  EXPECT_FALSE(dynamic_cast<JEditor::JOIBCreateObject*>(builder));
  EXPECT_FALSE(dynamic_cast<JEditor::JOIBCreateAtPickPoint*>(builder));
  ASSERT_NE(builder->pixmap(), nullptr);
  EXPECT_EQ(builder->pixmap()->size(), QSize(16, 16));
  EXPECT_TRUE(builder->createData());
}

}  // namespace
}  // namespace JDataTest
