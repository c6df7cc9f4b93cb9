// The fx source cuboid's marker and its preferences: eight boxes at the corners of a cube sized by "CageSize"
// and the scene scale, rebuilt for every marked cuboid on a change of the size, the scale or either colour with
// the mesh replaced destroyed, a bag of one colour that changes only it and tells the manager nothing, and the
// page's widget that keeps an edited colour over a switch of the combo until the page is applied.
#include <QtTest/QSignalSpy>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSlider>

#include "fx_cuboid/fxsc_vis.h"
#include "fx_cuboid/fxsc_visualiser.h"
#include "jejwidgets/lookups.h"
#include "jejwidgets/vis_manager.h"
#include "jemanager/manager.h"
#include "jemanager/plugin_manager.h"
#include "jemanager/prefs_page.h"
#include "jemanager/property_bag.h"
#include "jemanager/service_keys.h"
#include "jewidgets/maths_metatypes.h"
#include "jewidgets/rgba_picker.h"
#include "jserver/fx_instance.h"
#include "jserver/list.h"
#include "scene_tree_support.h"
#include "vis/scene_scale_pref.h"

namespace JDataTest {
namespace {

// One cuboid is shown by two instances under different groups, so each marker is keyed by the pair
// of cuboid and instance. Two copies of the preferences are in play: page_ is the one the markers
// follow, prefs() a separate one, so a value set in one does not reach the other.
class FxCuboidMarker : public SceneTree {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SceneTree::SetUp());
    // A skip in the base's SetUp returns only from that function and is no fatal failure, so it
    // has to be asked for here before the database is opened.
    if (IsSkipped()) return;
    const J::Database database = openSample();
    ASSERT_TRUE(database.valid());
    spray_ = J::FxSourceCuboid::create("spray", database);
    jet_ = J::FxInstance::create("jet", spray_, group("plinth"), database);
    jetB_ = J::FxInstance::create("jet b", spray_, group("viewpoint"), database);
    ASSERT_TRUE(spray_.valid() && jet_.valid() && jetB_.valid());
    scale_ = dynamic_cast<JEditor::SceneScalePref*>(JEditor::Manager::instance()->pluginManager()->findBuilder(
        QString::fromUtf8(JEditor::TypeKey::kProjPrefsPage), QStringLiteral("Core/Scene Scale")));
    ASSERT_NE(scale_, nullptr);
    // The plug-in's own page, which the markers the visualiser manager makes listen to.
    page_ = dynamic_cast<JEditor::PrefsPageBuilder*>(JEditor::Manager::instance()->pluginManager()->findBuilder(
        QString::fromUtf8(JEditor::TypeKey::kAppPrefsPage), QStringLiteral("Core/Visualisation/FxSourceCuboid")));
    ASSERT_NE(page_, nullptr);
  }

  void TearDown() override {
    // A null bag puts the defaults back in both copies, so that no size or colour carries over
    // into the next test. page_ is still null when SetUp ended early.
    JEditor::fxscVis()->read(Utils::Ref<JEditor::PropertyBag>());
    if (page_) page_->read(Utils::Ref<JEditor::PropertyBag>());
    SceneTree::TearDown();
  }

  // The tests' own copy of the page, for what needs no marker.
  static JEditor::FXSCVis& prefs() { return *JEditor::fxscVis(); }
  JEditor::VisManager& marks() { return *JEditor::getVisManager(); }
  // The marker of the cuboid as the instance shows it, made by the visualiser manager.
  JEditor::FXSCVisualiser& markerOf(const J::FxInstance& shown, JEditor::VisType type = 0) {
    // The type picks the colour: 0 the normal one, 1 the active one. The manager makes the marker
    // first, and it is then looked up by the same pair.
    marks().visualise(true, type, spray_, shown);
    auto* marker = dynamic_cast<JEditor::FXSCVisualiser*>(marks().findVisualiser(spray_, shown).get());
    EXPECT_NE(marker, nullptr);
    return *marker;
  }
  // Sends one setting to the markers by way of the plug-in's page. The bag holds only this key,
  // and settings absent from a bag keep their values.
  void store(const char* key, unsigned int value, bool colour) {
    const Utils::Ref<JEditor::PropertyBag> bag = JEditor::PropertyBag::create();
    if (colour) {
      bag->setColour(key, Maths::Color4b(value));
    } else {
      // The cast brings a negative step back: -10 arrives as 4294967286 and is stored as -10.
      bag->setInt(key, static_cast<int>(value));
    }
    page_->read(bag);
  }
  // The largest x serves as half the cube's width because the cube is centred on the marker's
  // origin.
  static float halfExtent(const JEditor::FXSCVisualiser& marker) { return marker.markerMesh().box().max.x; }
  // The marker instances below the instance's group.
  static unsigned int markersBelow(const J::Group& group) {
    unsigned int count = 0;
    const J::List children = group.children(0);
    for (unsigned int index = 0; index < children.size(); ++index) {
      const J::Group child = J::Group::cast(children.at(index));
      // The marker hangs in a child group that is not persistent, which tells it from the sample's
      // own child groups.
      if (child.valid() && !child.isPersistent()) count += child.instances().size();
    }
    return count;
  }

  J::FxSourceCuboid spray_;
  J::FxInstance jet_;
  J::FxInstance jetB_;
  JEditor::SceneScalePref* scale_ = nullptr;
  JEditor::PrefsPageBuilder* page_ = nullptr;
};

TEST_F(FxCuboidMarker, EightIntersectableBoxesSizedByTheStepAndTheSceneScale) {
  JEditor::FXSCVisualiser& marker = markerOf(jet_);
  // The handle does not keep the mesh alive: it turns invalid once a rebuild destroys the mesh,
  // which the end of this test relies on.
  const J::Mesh mesh = marker.markerMesh();
  ASSERT_TRUE(mesh.valid());
  EXPECT_FALSE(mesh.isPersistent());
  EXPECT_TRUE(mesh.intersectable());
  EXPECT_EQ(marker.markers().count(), 1u);
  EXPECT_EQ(markersBelow(group("plinth")), 1u) << "one marker instance under the instance's group";
  // The cube of the eight boxes spans three box half-sizes each way: s = 0.02 / 3 scene units at step 0.
  const float scale = scale_->scale();
  EXPECT_NEAR(halfExtent(marker), 0.02f * scale, 1e-6f);
  EXPECT_NEAR(mesh.box().min.y, -0.02f * scale, 1e-6f);
  const struct {
    int step;
    float factor;
  } steps[] = {{10, 5.0f}, {-10, 0.2f}, {0, 1.0f}};
  for (const auto& step : steps) {
    store("CageSize", static_cast<unsigned int>(step.step), false);
    EXPECT_NEAR(halfExtent(marker), 0.02f * scale * step.factor, 1e-6f) << step.step;
    // The same step in the separate copy checks the formula without a marker: three box half-sizes
    // make the half extent.
    prefs().setCageSize(step.step);
    EXPECT_NEAR(prefs().boxHalfSize() * 3.0f, 0.02f * scale * step.factor, 1e-6f) << step.step;
  }
  EXPECT_FALSE(mesh.valid()) << "the meshes replaced are destroyed";
  EXPECT_EQ(markersBelow(group("plinth")), 1u) << "still one marker instance";
}

TEST_F(FxCuboidMarker, TheSceneScaleAndEitherColourRebuildEveryMarker) {
  JEditor::FXSCVisualiser& normal = markerOf(jet_, 0);
  JEditor::FXSCVisualiser& active = markerOf(jetB_, 1);
  // Both handles are taken before the change. Afterwards the old ones must be invalid and the new
  // ones valid, which proves that both markers were rebuilt and not merely recoloured.
  const auto rebuiltBoth = [&](const std::function<void()>& change) {
    const J::Mesh first = normal.markerMesh();
    const J::Mesh second = active.markerMesh();
    change();
    return !first.valid() && !second.valid() && normal.markerMesh().valid() && active.markerMesh().valid();
  };
  const float before = halfExtent(normal);
  EXPECT_TRUE(rebuiltBoth([this] { scale_->setScale(scale_->scale() * 2.0f); }));
  EXPECT_NEAR(halfExtent(normal), 2.0f * before, 1e-6f);
  EXPECT_NEAR(halfExtent(active), 2.0f * before, 1e-6f);
  EXPECT_TRUE(rebuiltBoth([this] { store("FXSCVCActiveCage", 0xFFFF0000u, true); }))
      << "also the marker in the normal colour";
  EXPECT_TRUE(rebuiltBoth([this] { store("FXSCVCNormalCage", 0xFF0000FFu, true); }));
  // The fixture's own TearDown resets only the cuboid's preferences, so the scene scale is put
  // back here.
  scale_->setScale(scale_->scale() / 2.0f);

  // Read again after the scale change, since that rebuild destroyed the mesh before it.
  const J::Mesh last = normal.markerMesh();
  marks().visualise(false, 0, spray_, jet_);
  EXPECT_FALSE(last.valid()) << "the last mesh goes with its marker";
  EXPECT_EQ(markersBelow(group("plinth")), 0u);
}

TEST_F(FxCuboidMarker, ABagOfOneColourChangesOnlyItAndTellsTheManagerNothing) {
  // The spies are attached before the bag is read, so that they also see what loading emits.
  QSignalSpy changed(&prefs(), SIGNAL(changed()));
  QSignalSpy colours(&prefs(), &JEditor::FXSCVis::fxscvcColorChanged);
  QSignalSpy sizes(&prefs(), &JEditor::FXSCVis::cageSizeChanged);
  const Utils::Ref<JEditor::PropertyBag> bag = JEditor::PropertyBag::create();
  bag->setColour("FXSCVCActiveCage", Maths::Color4b(0x80FF00FFu));
  prefs().read(bag);
  EXPECT_EQ(prefs().colour(1).value(), 0x80FF00FFu);
  // The normal colour and the size are not in the bag and stay at their defaults.
  EXPECT_EQ(prefs().colour(0).value(), 0xC000C000u);
  EXPECT_EQ(prefs().cageSize(), 0);
  ASSERT_EQ(colours.count(), 1);
  EXPECT_EQ(colours.at(0).at(0).value<JEditor::FXSCVisColor>(), JEditor::kActiveCage);
  EXPECT_EQ(sizes.count(), 0);
  EXPECT_EQ(changed.count(), 0) << "loading";

  // Setting a value directly, unlike reading a bag, does announce the change.
  prefs().setCageSize(3);
  EXPECT_EQ(changed.count(), 1) << "an edit";
  QString stored;
  // The size went in as an integer and is read back from the written bag as text.
  prefs().write()->getString("CageSize", stored);
  EXPECT_EQ(stored, "3");
  prefs().read(Utils::Ref<JEditor::PropertyBag>());
  EXPECT_EQ(prefs().cageSize(), 0);
  EXPECT_EQ(prefs().colour(1).value(), 0xC000FF00u) << "a null bag restores the defaults";
  EXPECT_EQ(prefs().name(), "Core/Visualisation/FxSourceCuboid");
}

TEST_F(FxCuboidMarker, ThePageKeepsAnEditedColourOverTheCombosSwitchUntilApplied) {
  const Utils::Ref<JEditor::PrefsPage> page = prefs().createPage();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->title(), "FxSourceCuboid Visualisation");
  EXPECT_EQ(page->helpFile(), "J_Data/fxscvispref.html");
  QWidget* widget = page->widget();
  auto* kinds = widget->findChild<QComboBox*>(QStringLiteral("comboColorType_"));
  auto* picker = widget->findChild<RGBAPicker*>(QStringLiteral("rgbaColor_"));
  auto* slider = widget->findChild<QSlider*>(QStringLiteral("sliderCageSize_"));
  auto* number = widget->findChild<QLabel*>(QStringLiteral("lblNumCageSize_"));
  ASSERT_TRUE(kinds && picker && slider && number);
  EXPECT_EQ(kinds->count(), 2);
  EXPECT_EQ(kinds->itemText(0), "Inactive Cage");
  EXPECT_EQ(kinds->itemText(1), "Active Cage");
  EXPECT_EQ(slider->minimum(), -10);
  EXPECT_EQ(slider->maximum(), 10);

  // The combo starts on the normal colour, so this edit belongs to index 0.
  picker->setValue(Maths::Color4b(0xFF112233u));
  kinds->setCurrentIndex(1);
  // Qt emits activated only for a user's choice, not for setCurrentIndex, so the test emits it
  // itself.
  emit kinds->activated(1);
  EXPECT_EQ(picker->value().value(), 0xC000FF00u) << "the active colour shown";
  picker->setValue(Maths::Color4b(0xFF445566u));
  // Switching back must keep the active colour's edit too, although the picker no longer shows it.
  kinds->setCurrentIndex(0);
  emit kinds->activated(0);
  EXPECT_EQ(picker->value().value(), 0xFF112233u) << "the edited normal colour kept";
  slider->setValue(-4);
  EXPECT_EQ(number->text(), "-4");
  EXPECT_EQ(prefs().colour(0).value(), 0xC000C000u) << "nothing changes before apply";

  page->apply();
  EXPECT_EQ(prefs().cageSize(), -4);
  EXPECT_EQ(prefs().colour(0).value(), 0xFF112233u);
  // Apply writes both colours, including the one edited and then switched away from.
  EXPECT_EQ(prefs().colour(1).value(), 0xFF445566u);
}

}  // namespace
}  // namespace JDataTest
