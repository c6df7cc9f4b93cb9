// The marks of a cluster instance's transforms over the sample database with the cluster fixture: the shared
// marker cubes and the geometry cages sized by the cluster page, drawn on the transforms and taken off around
// a save; the three show switches; a marker change that swaps the cubes once; the routing of picks when
// several marks share the cluster instance; the marks a deleted cluster instance takes with it; and the page.
#include <QtTest/QSignalSpy>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QSlider>

#include <memory>

#include "cluster/cluster_geom_box_visualiser.h"
#include "cluster/cluster_transform_item.h"
#include "cluster/cluster_transform_visualiser.h"
#include "cluster/cluster_vis.h"
#include "cluster_fixture.h"
#include "jejwidgets/lookups.h"
#include "jemanager/manager.h"
#include "jemanager/prefs_page.h"
#include "jemanager/property_bag.h"
#include "jemanager/ref_holder.h"
#include "jeplugcore/tree_node.h"
#include "jewidgets/rgba_picker.h"
#include "jserver/mesh.h"
#include "prefs_pages.h"
#include "scene_tree_support.h"
#include "vis/vis_manager_impl.h"

namespace JDataTest {
namespace {

// The engine's box of a mesh lies within a thousandth of the corners it was given.
constexpr float kBoxSlack = 0.001f;

// Looked up by name at each call, so the mesh must still exist when a test asks for its box.
J::Geom mesh(const char* name) { return J::Geom::cast(J::Mesh::find(name)); }

// A clustered geometry whose own marks are drawn by a plain visualiser, as a geometry builder's would be.
class DrawnClusteredGeom : public JEditor::ClusteredGeomVisualisee {
 public:
  using ClusteredGeomVisualisee::ClusteredGeomVisualisee;
  Utils::Ref<JEditor::Visualiser> createVisualiser(JEditor::VisType type) override {
    return Utils::Ref<JEditor::Visualiser>(new JEditor::VisualiserImpl(type, this));
  }
};

class ClusterMarks : public SceneTree {
 protected:
  // The sample has to be open before the fixture is built, because the database is taken from its
  // group "plinth".
  void SetUp() override {
    SceneTree::SetUp();
    ASSERT_TRUE(openSample().valid());
    ASSERT_TRUE(ClusterFixture::build(J::Group::find("plinth").database()));
  }

  // The plug-in's own page builder, whose switches its visualisers follow.
  static JEditor::ClusterVis& prefs() {
    return *appPrefsPage<JEditor::ClusterVis>("Core/Visualisation/Cluster");
  }
  static JEditor::VisManagerImpl& marks() {
    return *dynamic_cast<JEditor::VisManagerImpl*>(JEditor::getVisManager());
  }
  // Null when the transform has no visualiser or one of another type, so the tests use the pointer
  // itself as the check for a mark. The instance is looked up afresh each time.
  static JEditor::ClusterTransformVisualiser* marker(unsigned int index) {
    return dynamic_cast<JEditor::ClusterTransformVisualiser*>(
        marks().findVisualiser(ClusterFixture::rig(), index).get());
  }
  static JEditor::ClusterGeomBoxVisualiser* box(const char* name, unsigned int index) {
    return dynamic_cast<JEditor::ClusterGeomBoxVisualiser*>(
        marks().findGeomBoxVisualiser(mesh(name), ClusterFixture::rig(), index).get());
  }
  // Whether the geometry is drawn on the transform now: the engine refuses a second add of it.
  static bool drawnOn(unsigned int index, const J::Geom& geom) {
    // The test is a trial add: a result with the top bit set is a refusal and counts as drawn.
    // When the add succeeds the geometry was not there, and it is removed again so that the
    // question leaves the scene as it was.
    J::ClusterInstance rig = ClusterFixture::rig();
    if ((rig.add(index, geom) & 0x80000000u) != 0) return true;
    rig.remove(index, geom);
    return false;
  }
};

TEST_F(ClusterMarks, MarkingATransformDrawsTheSharedCubeAndACageRoundEachGeometryOnIt) {
  EXPECT_FLOAT_EQ(prefs().markerHalfSize(), 0.0075f) << "scene scale 1, step 0";
  EXPECT_FLOAT_EQ(prefs().boxWidth(), 0.0015f);
  // The last argument takes in the sub-tree: transform 0 and its child 1. Transform 2 is a root of
  // its own and stays unmarked.
  JEditor::markTransform(true, ClusterFixture::rig(), 0, true);
  ASSERT_TRUE(marker(0) && marker(1));
  EXPECT_FALSE(marker(2)) << "outside the sub-tree";
  EXPECT_EQ(marker(0)->marker(), prefs().markerMesh(false)) << "both share the normal cube";
  EXPECT_EQ(marker(1)->marker(), prefs().markerMesh(false));
  // The half size of 0.0075 reaches both ways from the origin, so the corners lie at -0.0075 and
  // 0.0075.
  const Maths::Box3f cube = marker(0)->marker().box();
  EXPECT_NEAR(cube.min.x, -0.0075f, kBoxSlack);
  EXPECT_NEAR(cube.max.z, 0.0075f, kBoxSlack);
  EXPECT_TRUE(drawnOn(0, marker(0)->marker()));
  EXPECT_TRUE(drawnOn(1, marker(1)->marker()));
  // The same mesh is on transforms 0 and 1 but not on 2, which also shows that the trial add tells
  // transforms apart.
  EXPECT_FALSE(drawnOn(2, marker(0)->marker()));

  ASSERT_TRUE(box("CRATE", 0) && box("rail", 0) && box("bolt", 1));
  EXPECT_FALSE(box("CRATE", 2));
  // The handle is kept because the box's visualiser is gone after the unmark below, while the
  // cage's validity is still to be asked.
  const J::Mesh crateCage = box("CRATE", 0)->box();
  EXPECT_TRUE(drawnOn(0, crateCage));
  EXPECT_FALSE(crateCage.intersectable());
  EXPECT_NE(crateCage, box("rail", 0)->box()) << "each box its own cage";

  // Unplugging takes the meshes off the transforms but keeps the visualisers, which is why
  // marker(0) can still be read here. Replugging puts the same meshes back, as the handles taken
  // before show.
  marks()._unplug();
  EXPECT_FALSE(drawnOn(0, crateCage)) << "nothing of the marks is saved";
  EXPECT_FALSE(drawnOn(0, marker(0)->marker()));
  marks()._replug();
  EXPECT_TRUE(drawnOn(0, crateCage));
  EXPECT_TRUE(drawnOn(0, marker(0)->marker()));

  // Copied before the unmark, since marker(0) is null afterwards.
  const J::Mesh shared = marker(0)->marker();
  JEditor::markTransform(false, ClusterFixture::rig(), 0, true);
  EXPECT_FALSE(drawnOn(0, shared));
  EXPECT_FALSE(crateCage.valid()) << "its own cage goes with the box";
  EXPECT_TRUE(shared.valid()) << "the shared cube stays for the next mark";
}

TEST_F(ClusterMarks, TheActiveMarkUsesTheActiveCubeAndColourAndItsUnmarkEntriesAreDisabled) {
  // The second argument picks the kind of mark: 1 is the active one, which takes the active cube,
  // and 0 the ordinary one used elsewhere in these tests.
  marks().visualise(true, 1, ClusterFixture::rig(), 0);
  ASSERT_TRUE(marker(0));
  EXPECT_EQ(marker(0)->marker(), prefs().markerMesh(true));
  EXPECT_NE(prefs().markerMesh(true), prefs().markerMesh(false));

  QTreeWidgetItem* row = this->row(QStringLiteral("J Data/hall/plinth/rig/frame/0, name:wheel, markup: front, rear"));
  ASSERT_NE(row, nullptr);
  QMenu menu;
  const Utils::Ref<JEditor::RefHolder> holder = dynamic_cast<JEditor::TreeNode*>(row)->item()->contextMenu(&menu);
  ASSERT_EQ(menu.actions().size(), 2);
  EXPECT_EQ(menu.actions()[0]->text(), "Unmark");
  EXPECT_EQ(menu.actions()[1]->text(), "Unmark tree");
  // The active mark alone turns the wording to "Unmark", yet neither entry can be chosen.
  EXPECT_FALSE(menu.actions()[0]->isEnabled());
  EXPECT_FALSE(menu.actions()[1]->isEnabled());
}

TEST_F(ClusterMarks, EachShowSwitchTakesItsMarksOffAndPutsThemBack) {
  // The geometry's own mark is placed first, with a visualisee that can make a visualiser, so that
  // there is something for the geometry switch to take off. The lookup below uses a different
  // object for the same mesh, instance and transform and still finds it: visualisees match by what
  // they stand for, not by address.
  marks().visualise(true, 0, new DrawnClusteredGeom(mesh("CRATE"), ClusterFixture::rig(), 0));
  JEditor::markTransform(true, ClusterFixture::rig(), 0, false);
  const JEditor::ClusteredGeomVisualisee crateOwn(mesh("CRATE"), ClusterFixture::rig(), 0);
  ASSERT_TRUE(marks().findVisualiser(crateOwn));

  // The visualiser outlives the switch and merely holds no markers, so marker(0) stays usable
  // while the transforms are hidden.
  prefs().setShowTransforms(false);
  EXPECT_EQ(marker(0)->markers().count(), 0u);
  EXPECT_FALSE(drawnOn(0, prefs().markerMesh(false)));
  EXPECT_TRUE(drawnOn(0, box("CRATE", 0)->box())) << "the boxes stay";
  prefs().setShowTransforms(true);
  EXPECT_TRUE(drawnOn(0, marker(0)->marker()));

  prefs().setShowBoxes(false);
  EXPECT_EQ(box("CRATE", 0)->markers().count(), 0u);
  // Hiding the boxes destroys the cage itself, so the cage must be asked for again after the
  // switch is back on; a handle from before would be invalid.
  EXPECT_FALSE(box("CRATE", 0)->box().valid());
  prefs().setShowBoxes(true);
  EXPECT_TRUE(drawnOn(0, box("CRATE", 0)->box()));

  // This switch works differently from the two above: the visualiser itself goes and only the
  // recorded mark remains, from which a visualiser is made again when the switch returns.
  prefs().setShowGeoms(false);
  EXPECT_FALSE(marks().findVisualiser(crateOwn));
  EXPECT_EQ(marks().marks(crateOwn), JEditor::VisManagerImpl::kOrdinaryMark) << "the mark stays, undrawn";
  prefs().setShowGeoms(true);
  EXPECT_TRUE(marks().findVisualiser(crateOwn));
}

TEST_F(ClusterMarks, AMarkerChangeSwapsTheSharedCubesOnceAndABoxColourOnlyTheBoxes) {
  JEditor::markTransform(true, ClusterFixture::rig(), 0, false);
  J::Mesh before = marker(0)->marker();
  const J::Mesh cage = box("CRATE", 0)->box();
  // The spies are attached after the marking, so they count only what the colour change sends: one
  // signal before the swap and one after it.
  QSignalSpy beforeChange(&prefs(), SIGNAL(beforeMarkerChanged()));
  QSignalSpy afterChange(&prefs(), SIGNAL(afterMarkerChanged()));
  prefs().setCvcColor(JEditor::kNormalMarker, Maths::Color4b(0xFF00FF00u));
  EXPECT_EQ(beforeChange.count(), 1);
  EXPECT_EQ(afterChange.count(), 1);
  EXPECT_FALSE(before.valid()) << "the old cube is destroyed";
  EXPECT_EQ(marker(0)->marker(), prefs().markerMesh(false));
  // A count of 1 shows that the new cube replaced the old one and was not added beside it.
  EXPECT_EQ(marker(0)->markers().count(), 1u);
  EXPECT_TRUE(drawnOn(0, marker(0)->marker()));
  EXPECT_EQ(box("CRATE", 0)->box(), cage) << "the boxes stay";

  before = marker(0)->marker();
  prefs().setMarkerSize(5);
  EXPECT_FALSE(before.valid());
  // Step 5 makes the half size three times that of step 0: 0.0075 * 3 = 0.0225, compared within
  // 0.001.
  EXPECT_NEAR(marker(0)->marker().box().max.x, 0.0075f * 3.0f, kBoxSlack) << "f(5) = 3";

  // Read again because the size change destroyed the cube held until now. A box colour must leave
  // this newer one alone, while the cage taken at the start of the test is replaced.
  before = marker(0)->marker();
  prefs().setCvcColor(JEditor::kNormalGeomBox, Maths::Color4b(0xFF0000FFu));
  EXPECT_FALSE(cage.valid()) << "the box made again";
  EXPECT_TRUE(drawnOn(0, box("CRATE", 0)->box()));
  EXPECT_EQ(marker(0)->marker(), before) << "the marker stays";
}

TEST_F(ClusterMarks, UnmarkingOneTransformKeepsTheOthersPointerEvents) {
  const J::ClusterInstance rig = ClusterFixture::rig();
  marks().visualise(true, 0, rig, 0);
  marks().visualise(true, 0, rig, 2);
  ASSERT_TRUE(marker(0) && marker(2));
  // Both marks answer for the same cluster instance, but only one visualiser can be returned for
  // it. With 0 and then 2 marked it is that of 2; taking 2 off hands the role back to 0, and
  // taking 0 off leaves none.
  EXPECT_EQ(marks().visualiser(rig).get(), marker(2)) << "the one marked last";
  marks().visualise(false, 0, rig, 2);
  EXPECT_EQ(marks().visualiser(rig).get(), marker(0));
  marks().visualise(false, 0, rig, 0);
  EXPECT_FALSE(marks().visualiser(rig));
}

TEST_F(ClusterMarks, AClusterInstanceDeletedWhileMarkedLeavesNoMark) {
  JEditor::markTransform(true, ClusterFixture::rig(), 0, true);
  // Transform 2 lies outside the marked sub-tree, so the deletion has to clear an active mark as
  // well as the ordinary ones.
  marks().visualise(true, 1, ClusterFixture::rig(), 2);
  const J::Mesh cube = prefs().markerMesh(false);
  ASSERT_TRUE(tool()->deleteObject(ClusterFixture::rig(), 0, 0));
  EXPECT_EQ(marks().entryCount(), 0);
  // The marks have to come off before the instance is destroyed; one removed too late would leave
  // this warning in the log. The shared cube does not belong to the instance and outlives it.
  EXPECT_FALSE(log_->warningMentions("Failed to remove marker geom")) << "each mark came off a living instance";
  EXPECT_TRUE(cube.valid());
}

TEST_F(ClusterMarks, ThePageKeepsEachEditedColourAndAppliesAllFour) {
  const Utils::Ref<JEditor::PrefsPage> page = prefs().createPage();
  EXPECT_EQ(page->title(), "Cluster Visualisation");
  EXPECT_EQ(page->helpFile(), "J_Data/clustervispref.html");
  // Owned here and declared after the page, so the widget is destroyed before the page it came
  // from.
  std::unique_ptr<QWidget> widget(page->widget());
  auto* combo = widget->findChild<QComboBox*>(QStringLiteral("comboColorType_"));
  auto* picker = widget->findChild<RGBAPicker*>(QStringLiteral("rgbaColor_"));
  auto* size = widget->findChild<QSlider*>(QStringLiteral("sliderMarkerSize_"));
  auto* boxes = widget->findChild<QCheckBox*>(QStringLiteral("chkShowBoxes_"));
  ASSERT_TRUE(combo && picker && size && boxes);
  EXPECT_EQ(combo->count(), 4);
  EXPECT_EQ(combo->itemText(2), "Inactive Geom Box");
  EXPECT_EQ(size->minimum(), -10);
  EXPECT_EQ(size->maximum(), 10);
  EXPECT_EQ(picker->value().value(), 0xFFFF0000u);

  picker->setValue(Maths::Color4b(0xFF112233u));
  combo->setCurrentIndex(3);
  // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so the test
  // sends it itself to make the page switch colours.
  emit combo->activated(3);
  EXPECT_EQ(picker->value().value(), 0xFFC00000u);
  // The picker now edits colour 3, while 0xFF112233 is remembered for colour 0. Colours 1 and 2
  // are never chosen and must come out of the apply with the values they had.
  picker->setValue(Maths::Color4b(0xFF445566u));
  size->setValue(-4);
  EXPECT_EQ(widget->findChild<QLabel*>(QStringLiteral("lblNumMarkerSize_"))->text(), "-4");
  boxes->setChecked(false);
  // The label follows the slider at once, but the edits stay within the page until apply.
  EXPECT_EQ(prefs().colour(0).value(), 0xFFFF0000u) << "nothing before the page applies";
  page->apply();
  EXPECT_EQ(prefs().colour(0).value(), 0xFF112233u);
  EXPECT_EQ(prefs().colour(1).value(), 0xFFC00000u);
  EXPECT_EQ(prefs().colour(2).value(), 0xFFFF0000u);
  EXPECT_EQ(prefs().colour(3).value(), 0xFF445566u);
  EXPECT_EQ(prefs().markerSize(), -4);
  EXPECT_FALSE(prefs().showBoxes());

  const Utils::Ref<JEditor::PropertyBag> stored = prefs().write();
  for (const char* key : {"BoxThickness", "MarkerSize", "CVCNormalMarker", "CVCActiveMarker", "CVCNormalBox",
                          "CVCActiveBox", "ShowTransforms", "ShowBoxes", "ShowGeoms"}) {
    QString value;
    EXPECT_TRUE(stored->getValue(key, value)) << key;
  }
  int step = 0;
  ASSERT_TRUE(stored->getInt("MarkerSize", step));
  EXPECT_EQ(step, -4);
}

TEST_F(ClusterMarks, ABagOfShowBoxesAloneTakesTheBoxesOffAndTellsTheManagerNothing) {
  JEditor::markTransform(true, ClusterFixture::rig(), 0, false);
  ASSERT_TRUE(box("CRATE", 0)->box().valid());
  // Attached after the marking, so that only signals caused by the read are counted.
  QSignalSpy changed(&prefs(), SIGNAL(changed()));
  Utils::Ref<JEditor::PropertyBag> bag = JEditor::PropertyBag::create();
  bag->setBool("ShowBoxes", false);
  prefs().read(bag);
  EXPECT_FALSE(box("CRATE", 0)->box().valid());
  EXPECT_TRUE(prefs().showTransforms()) << "missing keys keep their values";
  // The boxes react to the values read although no changed signal is sent for them.
  EXPECT_EQ(changed.count(), 0);
}

}  // namespace
}  // namespace JDataTest
