// Transitions, skins and level-of-detail holders over the sample database with fixtures of their own: the
// children each builder lists (a transition's geometries in level order, a repeat twice; a skin's stored
// shaders once each in the order of first use; a holder's stored levels), which instance classes each is
// offered to, their rows and menus, snapshots that make, find and destroy nothing, and the holder's range and
// transition time written only beyond the tolerance; their rows in the tree with their children below.
#include <QtWidgets/QMenu>
#include <QtWidgets/QTreeWidgetItem>

#include <functional>
#include <vector>

#include "geometry_fixtures.h"
#include "jejwidgets/j_object_data.h"
#include "jejwidgets/j_object_item_builder.h"
#include "jejwidgets/lookups.h"
#include "jemanager/ref_holder.h"
#include "jemanager/tree_item.h"
#include "jewidgets/vis_helpers.h"
#include "jserver/kinds.h"
#include "jserver/mesh.h"
#include "lod_holder/lod_holder_data.h"
#include "menu_entries.h"
#include "scene_tree_support.h"

namespace JDataTest {
namespace {

QStringList namesOf(const Utils::Vector<J::Concept>& concepts) {
  QStringList names;
  for (unsigned int index = 0; index < concepts.count(); ++index) {
    names.append(QString::fromUtf8(static_cast<const char*>(concepts[index].object().name())));
  }
  return names;
}

class GeometryHolders : public SceneTree {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SceneTree::SetUp());
    // Returning here keeps a skipped run from opening the sample and failing on its assertions.
    if (IsSkipped()) return;
    database_ = openSample();
    ASSERT_TRUE(database_.valid());
    crate_ = J::Mesh::find("CRATE");
    ASSERT_TRUE(crate_.valid());
  }

  static JEditor::JObjectItemBuilder& builder(const char* key) {
    JEditor::JObjectItemBuilder* found = JEditor::findObjectItemBuilder(QString::fromUtf8(key));
    // EXPECT is used because ASSERT cannot stand in a function that returns a value. The result is
    // dereferenced next, so the key must name a registered builder.
    EXPECT_NE(found, nullptr) << key;
    return *found;
  }
  J::Shader storedShader(const char* name) { return J::Shader::create(name, J::TextureEffect(), database_); }

  J::Database database_;
  J::Mesh crate_;
};

TEST_F(GeometryHolders, EachBuilderListsTheChildrenOfItsFixture) {
  // The skin cases rely on this shader being left out of the children, so the test first makes
  // sure that it really is not persistent.
  const J::Shader temporary = JEditor::VisHelpers::uniformShader(Maths::Color4b(0xFF123456u));
  ASSERT_FALSE(temporary.isPersistent());
  struct Case {
    const char* what;
    const char* key;
    // A function and not an object, so each fixture is made only when its case runs. The lambdas
    // capture by reference, which holds because the table is used within this test alone.
    std::function<J::Object()> make;
    QStringList children;
  };
  const Case cases[] = {
      {"a skin with one temporary shader", "JtSkin",
       [&] { return skinOfShaders(database_, "one skin", {temporary, storedShader("leather")}); }, {"leather"}},
      {"a skin's shaders once each, in the order of first use", "JtSkin",
       [&] {
         // Fur is made before horn but used after it, so the expected order can only come from the
         // order of use.
         const J::Shader fur = storedShader("fur");
         const J::Shader horn = storedShader("horn");
         // Read in order: horn is listed, the temporary shader is passed over, fur is listed, and
         // the second horn and fur are dropped, which leaves horn, fur.
         return skinOfShaders(database_, "beast", {horn, temporary, fur, horn, fur});
       },
       {"horn", "fur"}},
      {"a transition holding one geometry twice", "JtTransition",
       [&] { return transitionOfOneMesh(database_, "blend", "blend level", 2); }, {"blend level", "blend level"}},
      {"a level-of-detail holder's stored levels", "JtLodHolder",
       [&] {
         // Level 1 holds a transient mesh and level 2 is never set, so only levels 0 and 3 are
         // listed. Both hold the crate, which shows that a holder keeps repeats where a skin drops
         // them.
         J::LodHolder holder = J::LodHolder::create("house", database_);
         holder.addLod(0, crate_);
         holder.addLod(1, J::Mesh::create(nullptr, J::Database::transient()));
         holder.addLod(3, crate_);
         return holder;
       },
       {"CRATE", "CRATE"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    const J::Object object = test.make();
    ASSERT_TRUE(object.valid());
    // Looking up by object and by key must lead to the same builder; otherwise the tree could fill
    // a row through another one.
    EXPECT_EQ(JEditor::findObjectItemBuilder(object), &builder(test.key));
    EXPECT_EQ(namesOf(builder(test.key).children(object)), test.children);
    EXPECT_TRUE(builder(test.key).children(crate_).count() == 0) << "nothing for another class";
  }
}

TEST_F(GeometryHolders, TheTreeShowsTheirChildrenBelowTheirRows) {
  ASSERT_TRUE(transitionOfOneMesh(database_, "blend", "blend level", 2).valid());
  ASSERT_TRUE(skinOfShaders(database_, "beast", {storedShader("fur"), storedShader("fur")}).valid());
  J::LodHolder holder = J::LodHolder::create("house", database_);
  ASSERT_EQ(holder.addLod(0, crate_), 0u);
  const std::vector<std::pair<const char*, QStringList>> table = {
      {"J Data/Reusable assets/Transitions/blend", {"blend level", "blend level"}},
      {"J Data/Reusable assets/Skins/beast", {"fur"}},
      {"J Data/Reusable assets/LodHolders/house", {"CRATE"}},
  };
  for (const auto& [path, children] : table) {
    QTreeWidgetItem* shown = row(QString::fromUtf8(path));
    ASSERT_NE(shown, nullptr) << path;
    EXPECT_EQ(childTexts(shown), children) << path;
  }
  EXPECT_EQ(row("J Data/Reusable assets/LodHolders/house")->text(1), "LodHolder");
  QTreeWidgetItem* blend = row("J Data/Reusable assets/Transitions/blend");
  // Taken before the refresh so that the pointer can be compared afterwards; equal texts alone
  // would not show whether the node was replaced.
  QTreeWidgetItem* first = blend->child(0);
  // Calls the tool's handler directly with an empty object, which makes the open rows fill again
  // although no object has changed.
  tool()->onObjectLifetime(J::Object(), true);
  EXPECT_EQ(childTexts(blend), (QStringList{"blend level", "blend level"})) << "the open rows filled again";
  EXPECT_EQ(blend->child(0), first) << "a row that stays keeps its node";
}

TEST_F(GeometryHolders, EachIsOfferedToItsInstanceClassesOnly) {
  const unsigned int plain = J::Instance::classType();
  const unsigned int transition = J::TransitionInstance::classType();
  const unsigned int portal = J::PortalInstance::classType();
  const unsigned int cluster = J::ClusterInstance::classType();
  // Each builder is listed with the instance classes it accepts; the empty list for skins means
  // that none of the five classes tried below may show one.
  const std::vector<std::pair<const char*, std::vector<unsigned int>>> table = {
      {"JtTransition", {transition}}, {"JtSkin", {}}, {"JtLodHolder", {plain}}, {"JtPortal", {portal}}};
  for (const auto& [key, accepted] : table) {
    // The geometry interface is separate from the builder's base class, so it is reached by a
    // dynamic cast, which gives null if the builder does not implement it.
    auto* geom = dynamic_cast<JEditor::JOIBGeom*>(&builder(key));
    ASSERT_NE(geom, nullptr) << key;
    // Every class is tried on every builder, 4 times 5 checks, so a wrongly accepted class fails
    // as surely as a missing one. Cluster and sound instances are expected nowhere.
    for (unsigned int kind : {plain, transition, portal, cluster, J::SoundInstance::classType()}) {
      const bool offered = std::find(accepted.begin(), accepted.end(), kind) != accepted.end();
      EXPECT_EQ(geom->canBeInstancedBy(kind), offered) << key << " for " << kind;
    }
  }
}

TEST_F(GeometryHolders, TheirRowsOpenAndOfferPropertiesAndRelocateAndTheirSnapshotsMakeNothing) {
  // The skin has no shaders and the holder no levels, so the rows checked below must be able to
  // open even with nothing to show.
  const std::vector<std::pair<const char*, J::Object>> table = {
      {"JtTransition", transitionOfOneMesh(database_, "blend", "blend level", 1)},
      {"JtSkin", skinOfShaders(database_, "skin", {})},
      {"JtLodHolder", J::LodHolder::create("house", database_)},
  };
  for (const auto& [key, object] : table) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(object.valid());
    const Utils::Ref<JEditor::TreeItem> item = builder(key).createConceptItem(object);
    EXPECT_EQ(item->typeText(), builder(key).label());
    EXPECT_TRUE(item->expandable());
    QMenu menu;
    const Utils::Ref<JEditor::RefHolder> holder = item->contextMenu(&menu);
    EXPECT_EQ(entries(menu), (QStringList{"Properties", "-", "Relocate"}));

    const Utils::Ref<JEditor::JObjectData> snapshot = builder(key).createData();
    // Read first, so that create() and find() return nothing even with a recorded object behind
    // them.
    snapshot->read(object, false);
    EXPECT_FALSE(snapshot->create().valid());
    EXPECT_FALSE(snapshot->find().valid());
    snapshot->destroy();
    EXPECT_TRUE(object.valid()) << "destroy does nothing";
    EXPECT_FALSE(snapshot->write(object, false));
    // A second snapshot taken after destroy() and write() must equal the first, which shows that
    // neither altered what a snapshot records.
    const Utils::Ref<JEditor::JObjectData> again = builder(key).createData();
    again->read(object, false);
    EXPECT_TRUE(snapshot->equals(*again));
  }
}

TEST_F(GeometryHolders, AHoldersRangeAndTimeAreWrittenOnlyBeyondTheTolerance) {
  J::LodHolder holder = J::LodHolder::create("house", database_);
  struct Case {
    const char* what;
    float range;
    float time;
    bool written;
  };
  // Each case moves one value away from the base of 10 and 0.5. Differences of 0.0005 and 0.0008
  // are ignored and differences of 0.002 are written, so the tolerance must lie between 0.0008 and
  // 0.002 for both values.
  const Case cases[] = {
      {"the range within the tolerance", 10.0005f, 0.5f, false},
      {"the range beyond it", 10.002f, 0.5f, true},
      {"the time within the tolerance", 10.0f, 0.5008f, false},
      {"the time beyond it", 10.0f, 0.498f, true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    // Set anew for each case, because a difference within the tolerance is not written back: the
    // first case leaves the range at 10.0005.
    holder.setLodRange(10.0f);
    holder.setLodTransitionTime(0.5f);
    // Recorded before the change, so the write further down puts the old values back, as an undo
    // would.
    JEditor::LodHolderData recorded;
    recorded.read(holder, false);
    holder.setLodRange(test.range);
    holder.setLodTransitionTime(test.time);
    JEditor::LodHolderData now;
    now.read(holder, false);
    // Equality and writing must use the same tolerance: snapshots that compare equal have nothing
    // to write, and unequal ones do.
    EXPECT_EQ(recorded.equals(now), !test.written);
    EXPECT_EQ(recorded.write(holder, false), test.written);
    // For a range of 10.002 the write restores exactly 10; for 10.0005 it leaves 10.0005 in place.
    // The comparison can be exact because the recorded number itself is put back.
    EXPECT_EQ(holder.lodRange(), test.written ? 10.0f : test.range) << "set back only beyond the tolerance";
    EXPECT_EQ(holder.lodTransitionTime(), test.written ? 0.5f : test.time);
    // After a write the holder matches the record, and without one it was within the tolerance
    // already, so a second write returns false in all four cases.
    EXPECT_FALSE(recorded.write(holder, false)) << "nothing left to write";
  }
}

}  // namespace
}  // namespace JDataTest
