// The camera markers over the sample scene: each mark shows the shared model of its colour through an
// instance of its own in a group under the camera's group; a colour, the size or the scale makes both models
// and every marker again; a save takes the markers out and puts them back under the camera's group; the
// bag's three keys; and the page, one colour at a time, applied whole.
#include <QtTest/QSignalSpy>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSlider>

#include <vector>

#include "camera/camera_vis.h"
#include "camera/camera_visualiser.h"
#include "common/residency_holds.h"
#include "jejwidgets/lookups.h"
#include "jejwidgets/vis_manager.h"
#include "jemanager/property_bag.h"
#include "jewidgets/rgba_picker.h"
#include "jewidgets/vis_helpers.h"
#include "jserver/camera.h"
#include "jserver/mesh.h"
#include "scene_tree_support.h"

namespace JDataTest {
namespace {

// Builds camera markers over the sample scene and compares them with the two models that the
// preferences object shares among them, before and after its settings change. Tests make markers
// through markerOf(), change a setting through prefs(), and then ask the same visualiser for its
// new mesh and instance. The preferences outlive a single test, so SetUp() and TearDown() both put
// the defaults back by reading a null bag. Old model and marker handles are kept across a change
// because a handle that turns invalid proves the object was destroyed.
J::Shader shaderOf(const J::Mesh& mesh) { return mesh.triangles().shader(); }
// The expected side of the colour checks: a mesh has the colour when its shader equals this one,
// so the same colour has to give an equal shader on every call.
J::Shader shaderOf(unsigned int colour) { return JEditor::VisHelpers::uniformShader(Maths::Color4b(colour)); }

class CameraMarkers : public SceneTree {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SceneTree::SetUp());
    if (IsSkipped()) return;
    ASSERT_TRUE(openSample().valid());
    prefs()->read(Utils::Ref<JEditor::PropertyBag>());
    camera_ = J::Camera::find("camera");
    ASSERT_TRUE(camera_.valid());
  }
  void TearDown() override {
    // The markers go first, while their scene is still open and before the reset below, which
    // could otherwise make them again.
    markers_.clear();
    // TearDown() runs after a skipped or failed SetUp() too, when there may be no preferences
    // object.
    if (prefs()) prefs()->read(Utils::Ref<JEditor::PropertyBag>());
    SceneTree::TearDown();
  }

  static JEditor::CameraVis* prefs() { return JEditor::cameraVis(); }
  // The vector holds references to the visualisers, not the visualisers themselves, so a result
  // stays good when a later call makes the vector grow. It ends with markers_.clear().
  JEditor::CameraVisualiser& markerOf(const J::Camera& shown, JEditor::VisType type = 0) {
    Utils::Ref<JEditor::InstanceVisualisee> visualisee(new JEditor::InstanceVisualisee(shown));
    markers_.emplace_back(new JEditor::CameraVisualiser(type, visualisee.get()));
    return *markers_.back();
  }
  float width(const J::Mesh& mesh) const {
    const Maths::Box3f box = mesh.box();
    return box.max.x - box.min.x;
  }

  J::Camera camera_;
  std::vector<Utils::Ref<JEditor::CameraVisualiser>> markers_;
};

TEST_F(CameraMarkers, EachMarkShowsTheModelOfItsColourUnderTheCamerasGroup) {
  struct Case {
    JEditor::VisType type;
    bool active;
    unsigned int colour;
  };
  // Type 0 takes the inactive model and type 1 the active one, each in its default colour.
  for (const Case& c : {Case{0, false, 0xC00000C0u}, Case{1, true, 0xC00000FFu}}) {
    SCOPED_TRACE(c.type);
    const JEditor::CameraVisualiser& marker = markerOf(camera_, c.type);
    ASSERT_TRUE(marker.marker().valid());
    EXPECT_EQ(marker.mesh(), prefs()->model(c.active)) << "the shared model";
    EXPECT_EQ(shaderOf(marker.mesh()), shaderOf(c.colour));
    EXPECT_TRUE(marker.mesh().intersectable());
    EXPECT_EQ(marker.marker().geom(), marker.mesh());
    EXPECT_EQ(marker.marker().group(), marker.markerGroup());
    EXPECT_EQ(marker.markerGroup().parent(), camera_.group());
    EXPECT_FALSE(marker.marker().isPersistent() || marker.markerGroup().isPersistent());
    EXPECT_TRUE(JEditor::getVisManager()->visualiser(marker.marker()).get() == &marker) << "picks reach it";
    // The marker holds the camera's group resident once; the count has to be back at 0 when the
    // marker goes, or the hold would leak.
    EXPECT_EQ(JEditor::ResidencyHolds::holders(camera_.group()), 1);
    // Copied out because the reference to the marker dangles after the clear; the handle can still
    // be asked whether its group exists.
    const J::Group group = marker.markerGroup();
    markers_.clear();
    EXPECT_FALSE(group.valid());
    EXPECT_EQ(JEditor::ResidencyHolds::holders(camera_.group()), 0);
  }
}

TEST_F(CameraMarkers, AColourChangeMakesBothModelsAndEveryMarkerAgain) {
  const J::Camera other = J::Camera::create("other", J::Group::find("plinth"), J::Database::find(camera_));
  JEditor::CameraVisualiser& plain = markerOf(camera_);
  // A second camera marked as active puts both models in use, so the change below can be followed
  // on each.
  JEditor::CameraVisualiser& active = markerOf(other, 1);
  const J::Mesh oldActive = prefs()->model(true);
  const J::Mesh oldInactive = prefs()->model(false);
  const J::Instance oldPlain = plain.marker();
  const J::Instance oldActiveMarker = active.marker();
  QSignalSpy colours(prefs(), &JEditor::CameraVis::cvcColorChanged);
  QSignalSpy changed(prefs(), &JEditor::CameraVis::changed);
  // The active colour alone changes, yet the inactive model is made again as well, in its old
  // colour.
  prefs()->setCvcColor(JEditor::kCameraActive, Maths::Color4b(0xFF00FF00u));
  EXPECT_EQ(colours.size(), 1);
  EXPECT_EQ(changed.size(), 1) << "a change the user made";
  EXPECT_FALSE(oldActive.valid() || oldInactive.valid()) << "both models made again";
  EXPECT_FALSE(oldPlain.valid() || oldActiveMarker.valid()) << "every marker made again";
  EXPECT_EQ(plain.mesh(), prefs()->model(false));
  EXPECT_EQ(active.mesh(), prefs()->model(true));
  EXPECT_EQ(shaderOf(active.mesh()), shaderOf(0xFF00FF00u));
  EXPECT_EQ(shaderOf(plain.mesh()), shaderOf(0xC00000C0u));
  // Picks find a visualiser through its marker instance, so the new instance has to be registered
  // and the old one dropped.
  EXPECT_TRUE(JEditor::getVisManager()->visualiser(plain.marker()).get() == &plain);
  EXPECT_FALSE(JEditor::getVisManager()->visualiser(oldPlain)) << "the old marker is forgotten";

  prefs()->setCvcColor(JEditor::kCameraActive, Maths::Color4b(0xFF00FF00u));
  EXPECT_EQ(colours.size(), 1) << "the same colour changes nothing";
}

TEST_F(CameraMarkers, TheMarkerSizeScalesTheModelsFromAFifthToFiveTimes) {
  // Measured at size 0, the default that SetUp() restored, where the scale is neutral: 10
  // multiplies this width by 5 and -10 divides it by 5.
  const float base = width(prefs()->model(false));
  ASSERT_GT(base, 0.0f);
  JEditor::CameraVisualiser& marker = markerOf(camera_);
  QSignalSpy sizes(prefs(), &JEditor::CameraVis::markerSizeChanged);
  prefs()->setMarkerSize(10);
  EXPECT_EQ(sizes.size(), 1);
  EXPECT_NEAR(width(prefs()->model(false)) / base, 5.0f, 0.001f);
  EXPECT_EQ(marker.mesh(), prefs()->model(false));
  prefs()->setMarkerSize(-10);
  // The active model is measured against the inactive one's base, so this also needs the two to be
  // equally wide.
  EXPECT_NEAR(width(prefs()->model(true)) / base, 0.2f, 0.001f);
  EXPECT_NEAR(width(prefs()->model(false)), 3.0f * prefs()->markerScale(), 0.0001f) << "the lens is 1.5 s wide";
}

TEST_F(CameraMarkers, ASaveTakesTheMarkerOutAndPutsItBackUnderTheCamerasGroup) {
  JEditor::CameraVisualiser& marker = markerOf(camera_);
  const J::Instance shown = marker.marker();
  // Unplugging detaches the marker's group from its parent but destroys nothing, which is why the
  // same instance can come back.
  marker.unplug();
  EXPECT_FALSE(marker.markerGroup().parent().valid());
  marker.replug();
  EXPECT_EQ(marker.markerGroup().parent(), camera_.group());
  EXPECT_EQ(marker.marker(), shown) << "the same marker";

  // This mark is made by the manager instead of markerOf(), to follow one through a real save.
  JEditor::getVisManager()->visualise(true, 0, camera_);
  const auto* marked =
      dynamic_cast<const JEditor::CameraVisualiser*>(JEditor::getVisManager()->findVisualiser(camera_).get());
  ASSERT_NE(marked, nullptr);
  ASSERT_TRUE(files().saveAll());
  EXPECT_EQ(marked->markerGroup().parent(), camera_.group());
  EXPECT_TRUE(marked->marker().valid());
}

TEST_F(CameraMarkers, TheBagHoldsTheThreeKeysAndReadsThemBack) {
  // The active colour keeps its default, yet its key is expected in the bag: the settings are
  // written whether or not they were changed.
  prefs()->setMarkerSize(3);
  prefs()->setCvcColor(JEditor::kCameraInactive, Maths::Color4b(0x80112233u));
  const Utils::Ref<JEditor::PropertyBag> bag = prefs()->write();
  QStringList keys;
  for (Utils::Ref<JEditor::PropertyBagIterator> entry = bag->iterator(); entry->valid(); entry->next()) {
    keys.append(entry->key());
  }
  EXPECT_EQ(keys, (QStringList{"CVCActive", "CVCInactive", "MarkerSize"})) << "in the bag's listing order";
  // A null bag restores the defaults, so the values checked after the next read can come from the
  // saved bag alone.
  prefs()->read(Utils::Ref<JEditor::PropertyBag>());
  EXPECT_EQ(prefs()->markerSize(), 0);
  EXPECT_EQ(prefs()->colour(0).value(), 0xC00000C0u);
  QSignalSpy changed(prefs(), &JEditor::CameraVis::changed);
  prefs()->read(bag);
  EXPECT_EQ(prefs()->markerSize(), 3);
  EXPECT_EQ(prefs()->colour(0).value(), 0x80112233u);
  EXPECT_EQ(prefs()->colour(1).value(), 0xC00000FFu);
  EXPECT_EQ(changed.size(), 0) << "reading is no change of the user's";
}

TEST_F(CameraMarkers, ThePageShowsOneColourAtATimeAndAppliesBoth) {
  JEditor::CameraVisualiser& marker = markerOf(camera_);
  const Utils::Ref<JEditor::PrefsPage> page = prefs()->createPage();
  EXPECT_EQ(page->title(), QStringLiteral("Camera Visualisation"));
  EXPECT_EQ(page->helpFile(), QStringLiteral("J_Data/cameravispref.html"));
  QWidget* widget = page->widget();
  ASSERT_NE(widget, nullptr);
  auto* slider = widget->findChild<QSlider*>(QStringLiteral("sliderMarkerSize_"));
  auto* number = widget->findChild<QLabel*>(QStringLiteral("lblNumMarkerSize_"));
  auto* label = widget->findChild<QLabel*>(QStringLiteral("TextLabel3_3_2"));
  auto* combo = widget->findChild<QComboBox*>(QStringLiteral("comboColorType_"));
  auto* picker = widget->findChild<RGBAPicker*>(QStringLiteral("rgbaColor_"));
  ASSERT_TRUE(slider && number && label && combo && picker);
  EXPECT_EQ(label->text(), QStringLiteral("Marker Size:"));
  EXPECT_EQ(slider->minimum(), -10);
  EXPECT_EQ(slider->maximum(), 10);
  EXPECT_EQ(number->text(), QStringLiteral("0"));
  ASSERT_EQ(combo->count(), 2);
  EXPECT_EQ(combo->itemText(0), QStringLiteral("Inactive"));
  EXPECT_EQ(combo->itemText(1), QStringLiteral("Active"));
  EXPECT_EQ(picker->value().value(), 0xC00000C0u);

  // Edited and then left by switching colours: the page has to remember this value itself, as the
  // picker goes on to show the active colour.
  picker->setValue(Maths::Color4b(0xFF112233u));
  combo->setCurrentIndex(1);
  // Qt emits activated() for a user's choice but not for setCurrentIndex(), so the test sends it
  // to make the page switch.
  emit combo->activated(1);
  EXPECT_EQ(picker->value().value(), 0xC00000FFu);
  picker->setValue(Maths::Color4b(0xFF445566u));
  slider->setValue(4);
  EXPECT_EQ(number->text(), QStringLiteral("4"));
  EXPECT_EQ(prefs()->colour(0).value(), 0xC00000C0u) << "nothing is taken before apply";
  // Takes the size and both colours at once, including the inactive one that the picker no longer
  // shows.
  page->apply();
  EXPECT_EQ(prefs()->markerSize(), 4);
  EXPECT_EQ(prefs()->colour(0).value(), 0xFF112233u);
  EXPECT_EQ(prefs()->colour(1).value(), 0xFF445566u);
  EXPECT_EQ(shaderOf(marker.mesh()), shaderOf(0xFF112233u)) << "the marker shows the applied colour";
}

}  // namespace
}  // namespace JDataTest
