// The cages of a marked or active instance over the sample scene: their colours by the mark, their places under
// the instance's group and the zone's root, what the instance's and its groups' changes rebuild (and what the
// changes of other objects do not reach), the preferences that hide, colour or make a cage pickable, a save's
// unplug and replug, the instance deleted or its file closed while marked, and the preferences page.
#include <QtTest/QSignalSpy>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSlider>

#include <vector>

#include "instance/cage_change_router.h"
#include "instance/inst_vis.h"
#include "instance/instance_visualiser.h"
#include "jejwidgets/lookups.h"
#include "jejwidgets/vis_manager.h"
#include "jemanager/property_bag.h"
#include "jewidgets/maths_helpers.h"
#include "jewidgets/rgba_picker.h"
#include "jewidgets/vis_helpers.h"
#include "jserver/mesh.h"
#include "scene_tree_support.h"

namespace JDataTest {
namespace {

using Cage = JEditor::InstanceVisualiser::Cage;
using Vec3 = Maths::Vec3<float>;

// The tests compare the results of these two overloads, which works because uniformShader gives an
// equal handle for an equal colour.
J::Shader shaderOf(const Cage& cage) { return cage.mesh.triangles().shader(); }
J::Shader shaderOf(unsigned int colour) { return JEditor::VisHelpers::uniformShader(Maths::Color4b(colour)); }

// Handles of what a cage was made of, to tell whether it was made again.
struct Made {
  // Copies the handles, because the visualiser replaces the contents of its cage when it rebuilds
  // and a reference would follow along.
  explicit Made(const Cage& cage) : mesh(cage.mesh), marker(cage.marker) {}
  // The validity check matters for a hidden cage: two empty handles could compare equal, and a
  // cage that is not there would count as unchanged.
  bool same(const Cage& cage) const { return cage.mesh.valid() && mesh == cage.mesh && marker == cage.marker; }
  J::Mesh mesh;
  J::Instance marker;
};

// No longer valid, or, for an object of no database that a handle keeps, cut from everything.
bool gone(const Cage& cage) {
  // A marker that has lost only its group or only its geom does not count as gone.
  return !cage.marker.valid() || (!cage.marker.group().valid() && !cage.marker.geom().valid());
}

// Builds visualisers directly on the sample's crate, without marking it in the visualiser manager,
// so a test decides which cages exist and when they go. The preferences are shared by all of them
// and are put back to their defaults before and after each test.
class InstanceCages : public SceneTree {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SceneTree::SetUp());
    // A skip in the base SetUp is no fatal failure and returns only from that function, so it has
    // to be asked for separately.
    if (IsSkipped()) return;
    ASSERT_TRUE(openSample().valid());
    prefs()->read(Utils::Ref<JEditor::PropertyBag>());
    crate_ = instance("crate");
    ASSERT_TRUE(crate_.valid());
  }
  void TearDown() override {
    // The cages go first, while the scene they hang in is still open and before the preferences
    // change under them.
    cages_.clear();
    // TearDown also runs after a SetUp that was skipped or failed, when the preferences may not be
    // there.
    if (prefs()) prefs()->read(Utils::Ref<JEditor::PropertyBag>());
    SceneTree::TearDown();
  }

  static JEditor::InstVis* prefs() { return JEditor::instVis(); }
  // The returned reference stays good when more cages are added, since the vector moves only its
  // references and not the visualisers. It ends with cages_.clear().
  JEditor::InstanceVisualiser& cagesOf(const J::Instance& shown, JEditor::VisType type = 0) {
    Utils::Ref<JEditor::InstanceVisualisee> visualisee(new JEditor::InstanceVisualisee(shown));
    cages_.emplace_back(new JEditor::InstanceVisualiser(type, visualisee.get()));
    return *cages_.back();
  }
  // The bag holds a single key, so every other preference keeps its present value.
  void readOne(const char* key, bool on) {
    const Utils::Ref<JEditor::PropertyBag> bag = JEditor::PropertyBag::create();
    bag->setBool(key, on);
    prefs()->read(bag);
  }

  J::Instance crate_;
  std::vector<Utils::Ref<JEditor::InstanceVisualiser>> cages_;
};

TEST_F(InstanceCages, EachMarkDrawsBothCagesInItsColoursWhereTheyBelong) {
  struct Case {
    JEditor::VisType type;
    unsigned int local;
    unsigned int world;
  };
  // Types 0 and 2 share the inactive colours; only type 1, the active mark, has its own pair.
  for (const Case& c : {Case{0, 0xFF808080u, 0xFF73CAFFu}, Case{1, 0xFFFFFFFFu, 0xFFCCECFFu},
                        Case{2, 0xFF808080u, 0xFF73CAFFu}}) {
    SCOPED_TRACE(c.type);
    const JEditor::InstanceVisualiser& cages = cagesOf(crate_, c.type);
    // Copies, so that the handles can still be asked about after the visualiser has been destroyed
    // at the end of the loop.
    const Cage local = cages.localCage();
    const Cage world = cages.worldCage();
    ASSERT_TRUE(local.marker.valid() && world.marker.valid());
    EXPECT_EQ(shaderOf(local), shaderOf(c.local));
    EXPECT_EQ(shaderOf(world), shaderOf(c.world));
    // The local cage hangs beside the crate in its own group and so uses the crate's box as it is.
    // The world cage hangs under the zone's root, so its box is the crate's box carried through
    // the group's world matrix.
    EXPECT_TRUE(local.group.parent() == crate_.group());
    EXPECT_TRUE(world.group.parent() == zone("hall").root());
    EXPECT_TRUE(local.marker.group() == local.group && world.marker.group() == world.group);
    EXPECT_FALSE(local.mesh.isPersistent() || local.marker.isPersistent() || local.group.isPersistent());
    EXPECT_FALSE(world.mesh.isPersistent() || world.marker.isPersistent() || world.group.isPersistent());
    EXPECT_FALSE(local.mesh.intersectable() || world.mesh.intersectable()) << "not pickable by default";
    EXPECT_TRUE(local.box == crate_.box());
    EXPECT_TRUE(world.box == crate_.box().transform(JEditor::MathsHelpers::worldMatrix(crate_.group())));
    // Both markers lead back to the visualiser, which is how the manager can tell whose cage a
    // given marker is.
    EXPECT_TRUE(JEditor::getVisManager()->visualiser(local.marker).get() == &cages);
    EXPECT_TRUE(JEditor::getVisManager()->visualiser(world.marker).get() == &cages);
    cages_.clear();
    EXPECT_TRUE(gone(local) && gone(world));
  }
}

TEST_F(InstanceCages, OnlyChangesOfTheInstanceOrTheGroupsAboveItReachItsCages) {
  const JEditor::InstanceVisualiser& cages = cagesOf(crate_);
  const Made local(cages.localCage());
  const Made world(cages.worldCage());
  J::Group plinth = crate_.group();
  // One visualiser follows both the crate's group and the root above it, so each has exactly one
  // follower.
  EXPECT_EQ(JEditor::CageChangeRouter::instance().followersOf(plinth), 1u);
  EXPECT_EQ(JEditor::CageChangeRouter::instance().followersOf(zone("hall").root()), 1u);

  // The first call reports the crate with its box unchanged, the second a root in another zone,
  // the third the zone itself and not a group. None of them may cause a rebuild.
  tool()->onObjectChanged(crate_);
  tool()->onObjectChanged(zone("garden").root());
  tool()->onObjectChanged(zone("hall"));
  EXPECT_TRUE(local.same(cages.localCage()) && world.same(cages.worldCage())) << "a box within tolerance";

  // The target is the plinth's present world position plus 2 along x, given relative to the hall's
  // root. The tests report each change themselves through onObjectChanged, after making it.
  const Vec3 moved = JEditor::MathsHelpers::worldPos(Vec3(0, 0, 0), plinth) + Vec3(2, 0, 0);
  ASSERT_EQ(plinth.setPosition(moved, zone("hall").root()), 0u);
  tool()->onObjectChanged(plinth);
  EXPECT_TRUE(local.same(cages.localCage())) << "the local cage moves with its group";
  EXPECT_FALSE(world.same(cages.worldCage()));
  // Computed afresh from the moved group. The comparison allows 1e-5, as the two boxes need not
  // agree to the last bit.
  const Maths::Box3f placed = crate_.box().transform(JEditor::MathsHelpers::worldMatrix(plinth));
  EXPECT_TRUE(cages.worldCage().box.equal(placed, 1e-5f))
      << cages.worldCage().box.min.x << " " << placed.min.x << " " << cages.worldCage().box.max.x << " " << placed.max.x;

  // The crate's mesh grows: both cages take its new box.
  J::Mesh mesh = J::Mesh::cast(crate_.geom());
  const Maths::Box3f before = crate_.box();
  // The rod starts at the box's upper corner and runs 1 further along each axis, so the box is
  // sure to grow. resetBox must follow before the change is reported, because the cages are built
  // from the instance's box.
  ASSERT_EQ(mesh.addRod(before.max, before.max + Vec3(1, 1, 1), 0.1f, shaderOf(0xFF808080u)), 0u);
  ASSERT_EQ(crate_.resetBox(), 0u);
  // A new snapshot is needed because the move has already replaced the world cage, and comparing
  // with the first one would prove nothing. The local snapshot still holds.
  const Made grownWorld(cages.worldCage());
  tool()->onObjectChanged(crate_);
  EXPECT_FALSE(local.same(cages.localCage()) || grownWorld.same(cages.worldCage()));
  EXPECT_TRUE(cages.localCage().box == crate_.box());
}

TEST_F(InstanceCages, AnAncestorMovedIntoAnotherZoneTakesTheWorldCageUnderThatZonesRoot) {
  const JEditor::InstanceVisualiser& cages = cagesOf(crate_);
  J::Group plinth = crate_.group();
  // The crate itself is not touched: its zone changes only because the group above it moves, and
  // only that group is reported.
  ASSERT_EQ(plinth.setParent(zone("garden").root()), 0u);
  tool()->onObjectChanged(plinth);
  EXPECT_TRUE(cages.worldCage().group.parent() == zone("garden").root());
  EXPECT_TRUE(cages.worldCage().marker.valid());
  // The garden's root has to count as held resident while it carries the world cage.
  EXPECT_TRUE(zone("garden").root().heldResident());
}

TEST_F(InstanceCages, APreferenceHidesOrMakesPickableOnlyTheCageItConcerns) {
  struct Case {
    void (JEditor::InstVis::*set)(bool);
    bool on;
    bool local;  // whether the local cage is the one concerned
    bool shown;
    bool pickable;
  };
  // The show cases turn a default off and the click cases turn one on, so calling the same setter
  // with the opposite value restores the default in all four.
  for (const Case& c : {Case{&JEditor::InstVis::setShowLocalBox, false, true, false, false},
                        Case{&JEditor::InstVis::setShowWorldBox, false, false, false, false},
                        Case{&JEditor::InstVis::setClickLocalBox, true, true, true, true},
                        Case{&JEditor::InstVis::setClickWorldBox, true, false, true, true}}) {
    SCOPED_TRACE(c.local ? "local" : "world");
    const JEditor::InstanceVisualiser& cages = cagesOf(crate_);
    // A copy of the old cage, to see that it is destroyed, while now below is a reference that
    // follows the rebuilt cage through both calls of the setter.
    const Cage concerned = c.local ? cages.localCage() : cages.worldCage();
    const Made other(c.local ? cages.worldCage() : cages.localCage());
    (prefs()->*c.set)(c.on);
    const Cage& now = c.local ? cages.localCage() : cages.worldCage();
    EXPECT_TRUE(other.same(c.local ? cages.worldCage() : cages.localCage()));
    EXPECT_TRUE(gone(concerned)) << "the old cage is destroyed";
    EXPECT_EQ(now.marker.valid(), c.shown);
    EXPECT_EQ(now.mesh.valid(), c.shown);
    // A hidden cage has no mesh to ask.
    if (c.shown) {
      EXPECT_EQ(now.mesh.intersectable(), c.pickable);
    }
    (prefs()->*c.set)(!c.on);
    // Back at the default, the cage is there again and cannot be picked, whichever preference was
    // flipped.
    EXPECT_TRUE(now.marker.valid());
    EXPECT_FALSE(now.mesh.intersectable());
    cages_.clear();
  }
}

TEST_F(InstanceCages, AColourOrABagWithOneKeyRebuildsOnlyTheCagesItConcernsAndEmitsNoChanged) {
  // Two visualisers on the same crate, one for each set of colours, so that four cages can show
  // which of them a change reaches.
  const JEditor::InstanceVisualiser& marked = cagesOf(crate_, 0);
  const JEditor::InstanceVisualiser& active = cagesOf(crate_, 1);
  const Made markedLocal(marked.localCage());
  const Made markedWorld(marked.worldCage());
  const Made activeLocal(active.localCage());
  const Made activeWorld(active.worldCage());
  QSignalSpy changed(prefs(), &JEditor::PrefsPageBuilder::changed);

  // This colour belongs to the local cage of an inactive mark, so one cage of the four is made
  // again.
  prefs()->setIvcColor(JEditor::kNormalLocal, Maths::Color4b(0xFFFF0000u));
  EXPECT_EQ(shaderOf(marked.localCage()), shaderOf(0xFFFF0000u));
  EXPECT_TRUE(markedWorld.same(marked.worldCage()));
  EXPECT_TRUE(activeLocal.same(active.localCage()) && activeWorld.same(active.worldCage()));
  EXPECT_EQ(changed.count(), 1) << "a setter outside loading tells the preferences manager";

  // Taken anew, since the colour has just replaced this cage; the other three snapshots are still
  // current.
  const Made colouredLocal(marked.localCage());
  // Being pickable does not depend on the mark, so this key reaches the world cages of both
  // visualisers and neither local one.
  readOne("ClickWorldBox", true);
  EXPECT_TRUE(prefs()->clickWorldBox());
  EXPECT_TRUE(colouredLocal.same(marked.localCage()) && activeLocal.same(active.localCage()));
  EXPECT_FALSE(markedWorld.same(marked.worldCage()) || activeWorld.same(active.worldCage()));
  EXPECT_TRUE(marked.worldCage().mesh.intersectable() && active.worldCage().mesh.intersectable());
  EXPECT_EQ(changed.count(), 1) << "reading a bag emits no changed";
}

TEST_F(InstanceCages, TheBagHoldsTheNineKeysInOrderAndReadsThemBack) {
  prefs()->setCageThickness(3);
  prefs()->setIvcColor(JEditor::kActiveWorld, Maths::Color4b(0x80102030u));
  prefs()->setShowWorldBox(false);
  const Utils::Ref<JEditor::PropertyBag> bag = prefs()->write();
  // Puts the defaults back between writing and reading, so that the values checked afterwards can
  // only come from the bag.
  prefs()->read(Utils::Ref<JEditor::PropertyBag>());
  EXPECT_EQ(prefs()->cageThickness(), 0);
  EXPECT_TRUE(prefs()->showWorldBox());
  prefs()->read(bag);
  EXPECT_EQ(prefs()->cageThickness(), 3);
  EXPECT_EQ(prefs()->colour(JEditor::kActiveWorld).value(), 0x80102030u);
  // A colour that was never edited comes back as its default.
  EXPECT_EQ(prefs()->colour(JEditor::kNormalLocal).value(), 0xFF808080u);
  EXPECT_FALSE(prefs()->showWorldBox());
  EXPECT_TRUE(prefs()->showLocalBox());
  // Thickness step 3 gives the factor 1 + 3 * 0.4 = 2.2, which multiplies the base width 0.0015
  // and the scene's scale.
  EXPECT_NEAR(prefs()->cageWidth(), 0.0015f * 2.2f * JEditor::getVisManager()->sceneScale(), 1e-6f);
}

TEST_F(InstanceCages, ASaveTakesBothCagesOutAndPutsThemBack) {
  JEditor::InstanceVisualiser& cages = cagesOf(crate_);
  const Made local(cages.localCage());
  // Unplugging only takes the groups out of the tree. The mesh and marker live on, so replugging
  // hangs the same objects back under the same parents and builds nothing.
  cages.unplug();
  EXPECT_FALSE(cages.localCage().group.parent().valid());
  EXPECT_FALSE(cages.worldCage().group.parent().valid());
  cages.replug();
  EXPECT_TRUE(cages.localCage().group.parent() == crate_.group());
  EXPECT_TRUE(cages.worldCage().group.parent() == zone("hall").root());
  EXPECT_TRUE(local.same(cages.localCage()));
}

// Here the visualiser manager makes and owns the cages, as it does for a mark in the editor, and
// cages_ stays empty.
class MarkedInstance : public InstanceCages {
 protected:
  const JEditor::InstanceVisualiser* marked() {
    JEditor::getVisManager()->visualise(true, 0, crate_);
    // Null when the crate has no visualiser or one of another type, so both tests assert on it.
    // The bare pointer is good only while the crate stays marked.
    return dynamic_cast<const JEditor::InstanceVisualiser*>(JEditor::getVisManager()->findVisualiser(crate_).get());
  }
};

TEST_F(MarkedInstance, DeletedWhileMarkedItLeavesNothingOfItsCages) {
  const JEditor::InstanceVisualiser* cages = marked();
  ASSERT_NE(cages, nullptr);
  // The handles and the crate's group are fetched before the deletion. Afterwards the visualiser
  // may be gone and the crate can no longer name its group, so the checks use only these copies.
  const Cage local = cages->localCage();
  const Cage world = cages->worldCage();
  J::Group plinth = crate_.group();
  ASSERT_TRUE(tool()->deleteObject(crate_));
  EXPECT_FALSE(instance("crate").valid());
  EXPECT_TRUE(gone(local) && gone(world));
  EXPECT_FALSE(local.group.parent().valid() || world.group.parent().valid());
  // A follower left behind would have later changes of the plinth sent to a visualiser that no
  // longer has an instance.
  EXPECT_EQ(JEditor::CageChangeRouter::instance().followersOf(plinth), 0u);
}

TEST_F(MarkedInstance, ClosingItsFileTakesItsCages) {
  const JEditor::InstanceVisualiser* cages = marked();
  ASSERT_NE(cages, nullptr);
  // Copied while the file is open, because closing it ends the mark and with it the visualiser.
  const Cage local = cages->localCage();
  const Cage world = cages->worldCage();
  bool closed = true;
  files().closeOpenFiles(&closed);
  ASSERT_TRUE(closed);
  EXPECT_TRUE(gone(local) && gone(world));
}

TEST_F(InstanceCages, ThePageShowsOneColourAtATimeAndAppliesAllWhenAsked) {
  const Utils::Ref<JEditor::PrefsPage> page = prefs()->createPage();
  EXPECT_EQ(page->title(), QStringLiteral("Instance Visualisation"));
  EXPECT_EQ(page->helpFile(), QStringLiteral("J_Data/instvispref.html"));
  QWidget* widget = page->widget();
  ASSERT_NE(widget, nullptr);
  auto* slider = widget->findChild<QSlider*>(QStringLiteral("sliderCageThickness_"));
  auto* number = widget->findChild<QLabel*>(QStringLiteral("lblNumCageThickness_"));
  auto* combo = widget->findChild<QComboBox*>(QStringLiteral("comboColorType_"));
  auto* picker = widget->findChild<RGBAPicker*>(QStringLiteral("rgbaColor_"));
  auto* showLocal = widget->findChild<QCheckBox*>(QStringLiteral("chkShowLocal_"));
  auto* showWorld = widget->findChild<QCheckBox*>(QStringLiteral("chkShowWorld_"));
  auto* clickLocal = widget->findChild<QCheckBox*>(QStringLiteral("chkClickLocal_"));
  auto* clickWorld = widget->findChild<QCheckBox*>(QStringLiteral("chkClickWorld_"));
  auto* worldBox = widget->findChild<QGroupBox*>(QStringLiteral("buttonGroup4"));
  ASSERT_TRUE(slider && number && combo && picker && showLocal && showWorld && clickLocal && clickWorld && worldBox);
  EXPECT_EQ(worldBox->title(), QStringLiteral("World Box"));
  EXPECT_EQ(clickWorld->text(), QStringLiteral("Clickable"));
  EXPECT_EQ(slider->minimum(), -10);
  EXPECT_EQ(slider->maximum(), 10);
  EXPECT_EQ(number->text(), QStringLiteral("0"));
  ASSERT_EQ(combo->count(), 4);
  EXPECT_EQ(combo->itemText(2), QStringLiteral("Inactive World Box"));
  // The list starts at its first entry, so the picker opens with the inactive local colour.
  EXPECT_EQ(picker->value().value(), 0xFF808080u);
  EXPECT_TRUE(showLocal->isChecked() && showWorld->isChecked());
  EXPECT_FALSE(clickLocal->isChecked() || clickWorld->isChecked());

  // Edits the first colour and then switches away, so the page has to remember it while the picker
  // shows another.
  picker->setValue(Maths::Color4b(0xFF112233u));
  combo->setCurrentIndex(3);
  // Qt sends activated only for a user's choice and not for setCurrentIndex, so the test emits it
  // to make the picker follow.
  emit combo->activated(3);
  EXPECT_EQ(picker->value().value(), 0xFFCCECFFu);
  picker->setValue(Maths::Color4b(0xFF445566u));
  slider->setValue(-4);
  EXPECT_EQ(number->text(), QStringLiteral("-4"));
  clickLocal->setChecked(true);
  EXPECT_EQ(prefs()->colour(JEditor::kNormalLocal).value(), 0xFF808080u) << "nothing before apply";

  page->apply();
  EXPECT_EQ(prefs()->cageThickness(), -4);
  // Both edited colours arrive, including the one no longer on show, while the active local
  // colour, never selected, keeps its default.
  EXPECT_EQ(prefs()->colour(JEditor::kNormalLocal).value(), 0xFF112233u);
  EXPECT_EQ(prefs()->colour(JEditor::kActiveWorld).value(), 0xFF445566u);
  EXPECT_EQ(prefs()->colour(JEditor::kActiveLocal).value(), 0xFFFFFFFFu);
  EXPECT_TRUE(prefs()->clickLocalBox());
  EXPECT_FALSE(prefs()->clickWorldBox());
}

}  // namespace
}  // namespace JDataTest
