// The portal family over the sample database: the portal's row and its menu of "Properties" and "Relocate",
// its snapshot that makes, finds and destroys nothing, and its marker: a triangle portal's fan of four
// vertices and six triangles on both sides with one normal rod from the centre, the rod's length and
// thickness per step, the active mark's colours, one rebuild for each colour, size or scale change, a portal
// without vertices that draws nothing, and the marker mesh destroyed with the mark. Then the preferences page.
#include <QtTest/QSignalSpy>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QSlider>

#include <functional>
#include <map>
#include <set>
#include <vector>

#include "jejwidgets/j_object_item_builder.h"
#include "jejwidgets/lookups.h"
#include "jejwidgets/vis_manager.h"
#include "jemanager/manager.h"
#include "jemanager/prefs_page.h"
#include "jemanager/property_bag.h"
#include "jemanager/ref_holder.h"
#include "jemanager/tree_item.h"
#include "jewidgets/rgba_picker.h"
#include "jewidgets/vis_helpers.h"
#include "jserver/mesh.h"
#include "jserver/portal.h"
#include "menu_entries.h"
#include "portal/portal_data.h"
#include "portal/portal_vis.h"
#include "portal/portal_visualiser.h"
#include "prefs_pages.h"
#include "scene_tree_support.h"
#include "vis/scene_scale_pref.h"

namespace JDataTest {
namespace {

using Vec3 = Maths::Vec3<float>;

// Marks portals through the visualiser manager, then reads the marker mesh back from the engine
// and measures it. MarkerParts sorts the triangles into polygon and rod by their shader, so a test
// has to pass the polygon colour that was in force when the mesh was built, and shaderOf has to
// give an equal shader for an equal colour. A change of preferences or scale replaces the mesh but
// keeps the visualiser, so tests ask the marker for its mesh again after each change. The fixture
// sets both back to their defaults after a test, since the marker depends on them.
J::Shader shaderOf(unsigned int colour) { return JEditor::VisHelpers::uniformShader(Maths::Color4b(colour)); }

// What the marker mesh is made of, split by the shader of its triangles.
struct MarkerParts {
  // Triangles refer to wedges and wedges to vertices, so both tables are filled before the
  // triangles are walked. With the wrong polygon shader, the polygon's triangles would be counted
  // as part of the rod.
  explicit MarkerParts(const J::Mesh& mesh, const J::Shader& polygonShader) {
    // Keyed by the engine's index and not by the order of iteration, as the wedges refer to
    // vertices by that index.
    std::map<unsigned int, Vec3> positions;
    for (J::VertexIterator v = mesh.vertices(); v.valid(); v.next()) positions[v.index()] = v.vertex();
    std::map<unsigned int, std::pair<unsigned int, Vec3>> wedges;
    for (J::WedgeIterator w = mesh.wedges(); w.valid(); w.next()) wedges[w.index()] = {w.vertex(), w.normal()};
    // Empties the box, so that it ends up enclosing just the rod's corners.
    rod.invalidate();
    for (J::TriangleIterator t = mesh.triangles(); t.valid(); t.next()) {
      const bool polygon = t.shader() == polygonShader;
      (polygon ? polygonTriangles : rodTriangles) += 1;
      // Overwritten by each rod triangle, so the last one's shader remains. It stays unset when
      // there is no rod.
      if (!polygon) rodShader = t.shader();
      for (unsigned int corner = 0; corner < 3; ++corner) {
        const auto& [vertex, normal] = wedges[t.wedge(corner)];
        if (!polygon) {
          rod.add(positions[vertex]);
          continue;
        }
        // A set counts a shared vertex once: the triangle portal has 6 * 3 = 18 polygon corners
        // but 4 vertices. The side is told by the sign of the normal's z, which works because the
        // test's portal faces along z.
        polygonVertices.insert(vertex);
        (normal.z > 0 ? frontCorners : backCorners) += 1;
      }
    }
  }

  std::set<unsigned int> polygonVertices;
  int polygonTriangles = 0;
  int frontCorners = 0;
  int backCorners = 0;
  int rodTriangles = 0;
  J::Shader rodShader;
  // Bounds of the rod's corners; its extent along z gives the length, and along x and y the
  // thickness.
  Maths::Box3f rod;
};

// Gives a test the sample with an added triangle portal, and the preferences pages its marker
// follows. The helpers change one preference at a time and fetch the visualiser for a portal in an
// instance.
class PortalObjects : public SceneTree {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SceneTree::SetUp());
    // After a skip, prefs_ and scale_ are still null, which is why TearDown tests them.
    if (IsSkipped()) return;
    database_ = openSample();
    ASSERT_TRUE(database_.valid());
    builder_ = JEditor::findObjectItemBuilder(QStringLiteral("JtPortal"));
    ASSERT_NE(builder_, nullptr);
    // The plug-in's own page and scale, which its visualisers follow.
    prefs_ = appPrefsPage<JEditor::PortalVis>("Core/Visualisation/Portal");
    ASSERT_NE(prefs_, nullptr);
    // Reading a null bag sets all values back to the defaults, so nothing left by an earlier test
    // counts.
    prefs_->read(Utils::Ref<JEditor::PropertyBag>());
    scale_ = projectPrefsPage<JEditor::SceneScalePref>("Core/Scene Scale");
    ASSERT_NE(scale_, nullptr);
    triangle_ = J::Portal::create("triangle", database_);
    // The corners average to (1, 1, 0), for example (0 + 3 + 0) / 3 = 1 in x. That is a point away
    // from all three corners, so a rod standing on a corner would be noticed.
    const Vec3 corners[3] = {{0, 0, 0}, {3, 0, 0}, {0, 3, 0}};
    ASSERT_EQ(triangle_.setPolygon(3, corners, Vec3(0, 0, 1)), 0u);
    shown_ = J::PortalInstance::create("triangle door", triangle_, group("plinth"), database_);
    ASSERT_TRUE(shown_.valid());
  }
  void TearDown() override {
    // GoogleTest calls TearDown even after SetUp failed or skipped, hence the null checks.
    if (scale_) scale_->setScale(JEditor::SceneScalePref::kDefaultScale);
    if (prefs_) prefs_->read(Utils::Ref<JEditor::PropertyBag>());
    SceneTree::TearDown();
  }

  JEditor::VisManager& marks() { return *JEditor::getVisManager(); }
  // Type 0 draws in the inactive colours and type 1 in the active ones. Returns null when the
  // manager has no visualiser for the pair or one of another kind. The plain pointer holds no
  // reference, so it must not be used once the mark is taken away.
  JEditor::PortalVisualiser* mark(const J::Portal& portal, const J::Instance& instance, JEditor::VisType type = 0) {
    marks().visualise(true, type, portal, instance);
    return dynamic_cast<JEditor::PortalVisualiser*>(marks().findVisualiser(portal, instance).get());
  }
  // Stores a single key and reads it. Keys missing from the bag keep their value: after NormSize
  // and then NormThickness are read, both are in force.
  void readOne(const char* key, int value) {
    const Utils::Ref<JEditor::PropertyBag> bag = JEditor::PropertyBag::create();
    bag->setInt(key, value);
    prefs_->read(bag);
  }
  void readColour(const char* key, unsigned int colour) {
    const Utils::Ref<JEditor::PropertyBag> bag = JEditor::PropertyBag::create();
    bag->setColour(key, Maths::Color4b(colour));
    prefs_->read(bag);
  }
  // The scale the visualisers use, taken from their manager, so the expected lengths follow
  // whatever scale is set.
  float scale() { return marks().sceneScale(); }

  J::Database database_;
  JEditor::JObjectItemBuilder* builder_ = nullptr;
  JEditor::PortalVis* prefs_ = nullptr;
  JEditor::SceneScalePref* scale_ = nullptr;
  J::Portal triangle_;
  J::PortalInstance shown_;
};

TEST_F(PortalObjects, ThePortalsRowOffersPropertiesAndRelocateOnlyAndItsSnapshotMakesNothing) {
  const Utils::Ref<JEditor::TreeItem> item = builder_->createConceptItem(J::Portal::find("door"));
  ASSERT_TRUE(item);
  EXPECT_EQ(item->typeText(), "Portal");
  QMenu menu;
  const Utils::Ref<JEditor::RefHolder> holder = item->contextMenu(&menu);
  EXPECT_EQ(entries(menu), (QStringList{"Properties", "-", "Relocate"}));

  const Utils::Ref<JEditor::JObjectData> snapshot = builder_->createData();
  ASSERT_TRUE(dynamic_cast<JEditor::PortalData*>(snapshot.get()));
  // Filled from a real portal first, so that create and find return nothing by rule and not for
  // want of data.
  snapshot->read(J::Portal::find("door"), false);
  EXPECT_FALSE(snapshot->create().valid());
  EXPECT_FALSE(snapshot->find().valid());
  snapshot->destroy();
  EXPECT_TRUE(J::Portal::find("door").valid()) << "destroy does nothing";
  EXPECT_FALSE(snapshot->write(J::Portal::find("door"), false)) << "nothing to write back";
}

TEST_F(PortalObjects, ATrianglePortalIsAFanOfSixTrianglesOnBothSidesWithOneRodFromItsCentre) {
  JEditor::PortalVisualiser* marker = mark(triangle_, shown_);
  ASSERT_NE(marker, nullptr);
  const J::Mesh mesh = marker->mesh();
  ASSERT_TRUE(mesh.valid());
  // The marker mesh is a helper of the display and must not be stored with the scene.
  EXPECT_FALSE(mesh.isPersistent());
  EXPECT_TRUE(mesh.intersectable());
  ASSERT_EQ(marker->markers().count(), 1u);
  EXPECT_TRUE(marker->markers()[0] == mesh);
  const MarkerParts parts(mesh, shaderOf(JEditor::PortalVis::kDefaultColours[JEditor::kInactivePolygon]));
  EXPECT_EQ(parts.polygonVertices.size(), 4u) << "three corners and the centre";
  // Each of the three edges forms one triangle with the centre, and each is there once per side: 3
  // * 2 = 6. That makes 3 * 3 = 9 corners with a front normal and 9 with a back one.
  EXPECT_EQ(parts.polygonTriangles, 6) << "three in front, three behind";
  EXPECT_EQ(parts.frontCorners, 9);
  EXPECT_EQ(parts.backCorners, 9);
  // One rod is 12 triangles, so a rod at each of the three corners would give 36.
  EXPECT_EQ(parts.rodTriangles, 12) << "one rod";
  EXPECT_TRUE(parts.rodShader == shaderOf(JEditor::PortalVis::kDefaultColours[JEditor::kInactiveNormal]));
  // Base sizes for step 0, where the factor is 1; both grow with the scene scale.
  const float length = 0.125f * scale();
  const float radius = 0.006f * scale();
  // The middle of the rod's box must be at x = 1 and y = 1, the average of the corners. Below, the
  // rod starts in the polygon's plane at z = 0 and ends at its length.
  EXPECT_NEAR((parts.rod.min.x + parts.rod.max.x) / 2, 1.0f, 1e-4f) << "from the centre, not a corner";
  EXPECT_NEAR((parts.rod.min.y + parts.rod.max.y) / 2, 1.0f, 1e-4f);
  EXPECT_NEAR(parts.rod.min.z, 0.0f, 1e-4f);
  EXPECT_NEAR(parts.rod.max.z, length, 1e-4f) << "along the normal";
  EXPECT_NEAR(parts.rod.max.x - parts.rod.min.x, 2 * radius, 1e-4f);
}

TEST_F(PortalObjects, TheRodsLengthAndThicknessFollowTheirSteps) {
  JEditor::PortalVisualiser* marker = mark(triangle_, shown_);
  ASSERT_NE(marker, nullptr);
  const J::Shader polygon = shaderOf(JEditor::PortalVis::kDefaultColours[JEditor::kInactivePolygon]);
  // Below zero a step is worth 0.08 and above zero 0.4: 1 - 10 * 0.08 = 0.2 and 1 - 5 * 0.08 =
  // 0.6, but 1 + 5 * 0.4 = 3 and 1 + 10 * 0.4 = 5. The factor thus stays above zero at the lowest
  // step.
  const std::vector<std::pair<int, float>> steps = {{-10, 0.2f}, {-5, 0.6f}, {5, 3.0f}, {10, 5.0f}};
  for (const auto& [step, factor] : steps) {
    SCOPED_TRACE(step);
    // Both preferences take the same step, so one factor serves both checks. The mesh is fetched
    // after the second read, because each change replaces it.
    readOne("NormSize", step);
    readOne("NormThickness", step);
    const MarkerParts parts(marker->mesh(), polygon);
    EXPECT_NEAR(parts.rod.max.z - parts.rod.min.z, 0.125f * scale() * factor, 1e-4f);
    // The mesh snaps positions to a grid of 0.001.
    EXPECT_NEAR(parts.rod.max.y - parts.rod.min.y, 2 * 0.006f * scale() * factor, 1.01e-3f);
  }
}

TEST_F(PortalObjects, TheActiveMarkDrawsInTheActiveColours) {
  JEditor::PortalVisualiser* marker = mark(triangle_, shown_, 1);
  ASSERT_NE(marker, nullptr);
  const MarkerParts parts(marker->mesh(), shaderOf(JEditor::PortalVis::kDefaultColours[JEditor::kActivePolygon]));
  EXPECT_EQ(parts.polygonTriangles, 6);
  EXPECT_TRUE(parts.rodShader == shaderOf(JEditor::PortalVis::kDefaultColours[JEditor::kActiveNormal]));
}

TEST_F(PortalObjects, EachColourSizeOrScaleChangeRebuildsTheMarkerOnce) {
  JEditor::PortalVisualiser* marker = mark(triangle_, shown_);
  ASSERT_NE(marker, nullptr);
  // The signal is matched by its text, so the argument type must be spelled as in the declaration,
  // namespace included. With a different spelling the spy would count nothing.
  QSignalSpy colours(prefs_, SIGNAL(pvcColorChanged(JEditor::PortalVisColor)));
  QSignalSpy thickness(prefs_, SIGNAL(normThicknessChanged()));
  QSignalSpy size(prefs_, SIGNAL(normSizeChanged()));
  QSignalSpy scaled(prefs_, SIGNAL(scaleChanged()));
  QSignalSpy changed(prefs_, SIGNAL(changed()));
  struct Change {
    const char* what;
    std::function<void()> make;
  };
  // The five changes come by three ways: two colours from a stored bag, two sizes through the page
  // object's slots as an edit would, and the scale from its own preference. The second colour
  // belongs to the active mark and isn't drawn here, yet it rebuilds the marker too.
  const Change changes[] = {
      {"a polygon colour", [this] { readColour("PVCNormalPanel", 0xFF102030u); }},
      {"an unused colour", [this] { readColour("PVCActiveNorm", 0xFF405060u); }},
      {"the thickness", [this] { ASSERT_TRUE(QMetaObject::invokeMethod(prefs_, "setNormThickness", Q_ARG(int, 2))); }},
      {"the length", [this] { ASSERT_TRUE(QMetaObject::invokeMethod(prefs_, "setNormSize", Q_ARG(int, -3))); }},
      {"the scene scale", [this] { scale_->setScale(2.0f); }},
  };
  int notices = 0;
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    // A handle to the old mesh, not a copy of its data, so it turns invalid when the rebuild
    // destroys that mesh.
    const J::Mesh before = marker->mesh();
    change.make();
    // The sum over the four signals must be 1 after the first change and 5 after the last. A
    // change that sent two signals, or none, would put it off.
    EXPECT_EQ(colours.count() + thickness.count() + size.count() + scaled.count(), ++notices) << "one rebuild";
    EXPECT_FALSE(before.valid()) << "the old marker destroyed";
    ASSERT_TRUE(marker->mesh().valid());
    ASSERT_EQ(marker->markers().count(), 1u);
    EXPECT_TRUE(marker->markers()[0] == marker->mesh()) << "the new marker shown";
  }
  // The two are the calls of setNormThickness and setNormSize; the colours read from a bag and the
  // scale don't count as edits.
  EXPECT_EQ(changed.count(), 2) << "only the edits tell the manager, not a stored bag";
  const MarkerParts parts(marker->mesh(), shaderOf(0xFF102030u));
  EXPECT_EQ(parts.polygonTriangles, 6) << "in the new colour";
  // Step -3 gives the factor 1 - 0.24 = 0.76, so at scale 2 the rod is 0.125 * 2 * 0.76 = 0.19
  // long.
  EXPECT_NEAR(parts.rod.max.z - parts.rod.min.z, 0.125f * 2.0f * (1 - 0.08f * 3), 1e-4f) << "at the new scale";
  const J::Mesh last = marker->mesh();
  // The length is at -3 already from the edit above, so this read must leave the same mesh in
  // place.
  readOne("NormSize", -3);
  EXPECT_TRUE(last == marker->mesh()) << "the same value rebuilds nothing";
}

TEST_F(PortalObjects, APortalWithoutVerticesDrawsNothing) {
  // No polygon is set, so the portal has zero vertices and no centre to place a rod on.
  const J::Portal blank = J::Portal::create("blank", database_);
  ASSERT_EQ(blank.vertexCount(), 0u);
  const J::PortalInstance placed = J::PortalInstance::create("blank door", blank, group("plinth"), database_);
  JEditor::PortalVisualiser* marker = mark(blank, placed);
  ASSERT_NE(marker, nullptr);
  EXPECT_FALSE(marker->mesh().valid());
  EXPECT_EQ(marker->markers().count(), 0u);
  // The visualiser and its marker group exist all the same; the group just has nothing in it.
  ASSERT_TRUE(marker->markerGroup().valid());
  EXPECT_EQ(marker->markerGroup().instances().size(), 0u);
  // Step 4 differs from the default 0, so this is a real change and the rebuild does run for the
  // empty portal.
  readOne("NormSize", 4);
  EXPECT_FALSE(marker->mesh().valid()) << "nor after a rebuild";
}

TEST_F(PortalObjects, UnmarkingTakesTheMarkerOutAndDestroysItsMesh) {
  JEditor::PortalVisualiser* marker = mark(triangle_, shown_);
  ASSERT_NE(marker, nullptr);
  // The mesh and group handles are taken before unmarking, since the marker pointer must not be
  // used afterwards.
  const J::Mesh mesh = marker->mesh();
  const J::Group markerGroup = marker->markerGroup();
  ASSERT_EQ(markerGroup.instances().size(), 1u);
  marks().visualise(false, 0, triangle_, shown_);
  EXPECT_FALSE(marks().findVisualiser(triangle_, shown_));
  EXPECT_FALSE(mesh.valid()) << "destroyed, not only released";
  EXPECT_FALSE(markerGroup.valid());
}

TEST_F(PortalObjects, ThePageShowsTheValuesAndAppliesTheSlidersAndEveryEditedColour) {
  // TearDown resets prefs_, so this test sets the page object it got here back to the defaults
  // itself, at its start and at its end.
  JEditor::PortalVis* own = JEditor::portalVis();
  own->read(Utils::Ref<JEditor::PropertyBag>());
  // Set before the page is created, so the slider and its number must start at 4 while the
  // thickness shows the default 0.
  own->setNormSize(4);
  const Utils::Ref<JEditor::PrefsPage> page = own->createPage();
  EXPECT_EQ(page->title(), "Portal Visualisation");
  EXPECT_EQ(page->helpFile(), "J_Data/portalvispref.html");
  QWidget* widget = page->widget();
  ASSERT_NE(widget, nullptr);
  auto* thickness = widget->findChild<QSlider*>(QStringLiteral("sliderNormThickness_"));
  auto* length = widget->findChild<QSlider*>(QStringLiteral("sliderNormSize_"));
  auto* thicknessNumber = widget->findChild<QLabel*>(QStringLiteral("lblNumNormThickness_"));
  auto* lengthNumber = widget->findChild<QLabel*>(QStringLiteral("lblNumNormSize_"));
  auto* combo = widget->findChild<QComboBox*>(QStringLiteral("comboColorType_"));
  auto* picker = widget->findChild<RGBAPicker*>(QStringLiteral("rgbaColor_"));
  // findChild returns null for an unknown object name, so all six are checked before they are
  // used.
  ASSERT_TRUE(thickness && length && thicknessNumber && lengthNumber && combo && picker);
  EXPECT_EQ(widget->findChild<QLabel*>(QStringLiteral("TextLabel3_3_2"))->text(), "Normal Length:");
  EXPECT_EQ(length->minimum(), -10);
  EXPECT_EQ(length->maximum(), 10);
  EXPECT_EQ(length->value(), 4);
  EXPECT_EQ(lengthNumber->text(), "4");
  EXPECT_EQ(thicknessNumber->text(), "0");
  // The combo's index is also the index of the colour in the preferences and in the table of
  // defaults.
  ASSERT_EQ(combo->count(), 4);
  EXPECT_EQ(combo->itemText(0), "Inactive Polygon");
  EXPECT_EQ(combo->itemText(3), "Active Normal");
  EXPECT_EQ(picker->value().value(), JEditor::PortalVis::kDefaultColours[0]);

  thickness->setValue(-7);
  EXPECT_EQ(thicknessNumber->text(), "-7");
  // Edits colour 0, which the combo still shows. The page must remember it when the choice moves
  // on to another colour.
  picker->setValue(Maths::Color4b(0xFF112233u));
  combo->setCurrentIndex(2);
  // Changing the index from code doesn't send activated, which Qt keeps for a choice by the user,
  // so it is sent by hand.
  emit combo->activated(2);
  EXPECT_EQ(picker->value().value(), JEditor::PortalVis::kDefaultColours[2]);
  picker->setValue(Maths::Color4b(0x44556677u));
  // Must write both edited colours, not just the one the picker shows now. Colour 1 was not edited
  // and keeps its default.
  page->apply();
  EXPECT_EQ(own->normThickness(), -7);
  EXPECT_EQ(own->normSize(), 4);
  EXPECT_EQ(own->colour(0).value(), 0xFF112233u) << "edited before the switch";
  EXPECT_EQ(own->colour(2).value(), 0x44556677u);
  EXPECT_EQ(own->colour(1).value(), JEditor::PortalVis::kDefaultColours[1]);

  const Utils::Ref<JEditor::PropertyBag> stored = own->write();
  QString text;
  ASSERT_TRUE(stored->getString("NormThickness", text));
  EXPECT_EQ(text.toInt(), -7);
  ASSERT_TRUE(stored->getString("PVCNormalNorm", text));
  // toUInt reads base ten, so the bag gives a colour as a decimal number: 0x44556677 comes back as
  // the text "1146447479". The key "PVCNormalNorm" belongs to colour 2.
  EXPECT_EQ(text.toUInt(), 0x44556677u);
  // Back to the defaults first, so that the colour found after reading the stored bag must have
  // come from that bag.
  own->read(Utils::Ref<JEditor::PropertyBag>());
  EXPECT_EQ(own->normSize(), 0) << "no bag: the defaults";
  own->read(stored);
  EXPECT_EQ(own->colour(0).value(), 0xFF112233u) << "read back";
  own->read(Utils::Ref<JEditor::PropertyBag>());
}

}  // namespace
}  // namespace JDataTest
