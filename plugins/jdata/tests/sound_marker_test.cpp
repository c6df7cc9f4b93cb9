// The marker of a sound over the sample database with a sound shown by two sound instances: the cube and
// its six horns at three size steps, the colours of a user mark and of the active sound, every marker rebuilt
// by a colour or a scene-scale change and none by a bag of the current values, the marker mesh destroyed
// when the mark goes, and the preferences page whose combo keeps a colour edited but not yet applied.
#include <QtTest/QSignalSpy>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSlider>

#include <algorithm>
#include <cmath>

#include "jejwidgets/lookups.h"
#include "jejwidgets/vis_manager.h"
#include "jemanager/prefs_page.h"
#include "jemanager/property_bag.h"
#include "jewidgets/rgba_picker.h"
#include "jewidgets/vis_helpers.h"
#include "jserver/sound.h"
#include "jserver/sound_instance.h"
#include "sound/sound_vis.h"
#include "sound/sound_visualiser.h"
#include "prefs_pages.h"
#include "sound_test_support.h"
#include "vis/scene_scale_pref.h"

namespace JDataTest {
namespace {

// The engine keeps mesh positions on a grid of this step.
constexpr float kGrid = 0.001f;

// Measures a marker by the absolute values of its coordinates, which is enough because the shape
// is symmetric about its origin. With no coordinate above the grid step, smallest keeps its start
// value of 1e9.
struct Extent {
  float largest = 0.0f;   // the farthest any position reaches along an axis
  float smallest = 1e9f;  // the nearest non-zero coordinate
  int cubeCorners = 0;    // positions with every coordinate at ±h
};

// Takes h as half the cube's side and looks at each vertex once. For h = 0.025 the vertex (0.025,
// -0.025, 0.025) counts as a corner, while a horn's mouth at 0.0375 along an axis only raises the
// largest reach.
Extent extentOf(const J::Mesh& mesh, float h) {
  Extent extent;
  for (J::VertexIterator at = mesh.vertices(); at.valid(); at.next()) {
    const Maths::Vec3<float> p = at.vertex();
    const float coordinates[] = {std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)};
    bool corner = true;
    for (const float c : coordinates) {
      extent.largest = std::max(extent.largest, c);
      // Coordinates within one grid step count as zero. Otherwise a rounding remainder would pass
      // for the nearest throat.
      if (c > kGrid) extent.smallest = std::min(extent.smallest, c);
      corner = corner && std::fabs(c - h) <= kGrid;
    }
    extent.cubeCorners += corner ? 1 : 0;
  }
  return extent;
}

// Reads the shader where the triangle iterator starts, so the answer holds for the whole mesh only
// as long as a marker uses a single shader.
J::Shader shaderOf(const J::Mesh& mesh) { return mesh.triangles().shader(); }

// One sound with two instances in different groups, so a test can mark one as inactive and the
// other as active and see whether a change reaches both.
class SoundMarker : public SoundScene {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SoundScene::SetUp());
    if (IsSkipped()) return;
    const J::Database database = openSampleWithTones();
    ASSERT_TRUE(database.valid());
    // The plug-in's own preferences, not the copy linked into the tests.
    prefs_ = appPrefsPage<JEditor::PrefsPageBuilder>("Core/Visualisation/Sound");
    ASSERT_NE(prefs_, nullptr);
    // The null bag is read before each test. The tests then count on size step 0 and the default
    // colours, whatever an earlier test had set.
    prefs_->read(Utils::Ref<JEditor::PropertyBag>());
    sound_ = J::Sound::create("S1", database);
    here_ = J::SoundInstance::create("S1 here", sound_, group("plinth"), database);
    there_ = J::SoundInstance::create("S1 there", sound_, group("viewpoint"), database);
    ASSERT_TRUE(here_.valid() && there_.valid());
  }

  JEditor::VisManager& marks() { return *JEditor::getVisManager(); }
  // Gives null both when the instance has no mark and when its visualiser is of another type, so
  // callers have to check before use.
  JEditor::SoundVisualiser* markerOf(const J::Instance& instance) {
    return dynamic_cast<JEditor::SoundVisualiser*>(marks().findVisualiser(sound_, instance).get());
  }
  // A missing marker yields an invalid mesh instead of a null access, so a test fails on valid().
  // The handle is looked up anew each time, because a rebuild replaces the mesh.
  J::Mesh meshOf(const J::Instance& instance) {
    JEditor::SoundVisualiser* marker = markerOf(instance);
    return marker ? marker->marker() : J::Mesh();
  }

  // The setter is called by name, since prefs_ is only known here by its base type. A missing or
  // differently declared slot makes invokeMethod return false, which fails the test.
  void setSize(int step) { ASSERT_TRUE(QMetaObject::invokeMethod(prefs_, "setCageSize", Q_ARG(int, step))); }
  // The type names in Q_ARG have to match the slot's declared parameters, or the call by name does
  // not find it.
  void setColour(JEditor::SoundVisColor index, unsigned int colour) {
    ASSERT_TRUE(QMetaObject::invokeMethod(prefs_, "setSvcColor", Q_ARG(JEditor::SoundVisColor, index),
                                          Q_ARG(Maths::Color4b, Maths::Color4b(colour))));
  }
  // Has the page write a whole bag and picks one key from it, so the tests see what would be
  // stored and not the page's members.
  QString stored(const char* key) const {
    QString text;
    prefs_->write()->getString(key, text);
    return text;
  }
  // The text is read as a decimal number. Text that is no number gives 0, which equals none of the
  // colours expected in this file.
  unsigned int colourStored(const char* key) const { return stored(key).toUInt(); }

  JEditor::PrefsPageBuilder* prefs_ = nullptr;
  J::Sound sound_;
  J::SoundInstance here_;
  J::SoundInstance there_;
};

// The three factors fit 5^(step / 10). At step 10, h is 0.125, the mouths reach 0.1875 and the
// throats start at 0.0625. At step -10, h is 0.005 and the throats at 0.0025 still lie above the
// grid step.
TEST_F(SoundMarker, TheCubeAndItsHornsGrowWithTheSizeStep) {
  marks().visualise(true, 0, sound_, here_);
  const struct {
    int step;
    float factor;
  } cases[] = {{-10, 0.2f}, {0, 1.0f}, {10, 5.0f}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.step);
    setSize(test.step);
    const J::Mesh mesh = meshOf(here_);
    ASSERT_TRUE(mesh.valid());
    const float h = 0.025f * test.factor;
    const Extent extent = extentOf(mesh, h);
    EXPECT_EQ(extent.cubeCorners, 8) << "the cube of side " << 2 * h;
    EXPECT_NEAR(extent.largest, 1.5f * h, kGrid) << "the horns' mouths";
    EXPECT_NEAR(extent.smallest, 0.5f * h, kGrid) << "the horns' throats, half the face wide";
    // Each quad is two triangles per side and so four in all: 12 + 6 × 4 × 4 = 108.
    EXPECT_EQ(mesh.triangleCount(), 12u + 6u * 4u * 4u) << "a box and six horns of four double-sided quads";
    EXPECT_TRUE(mesh.intersectable());
    EXPECT_FALSE(mesh.isPersistent()) << "never stored";
  }
}

TEST_F(SoundMarker, ColourAndScaleChangesRebuildEveryMarkerAndTheCurrentValuesNone) {
  marks().visualise(true, 0, sound_, here_);
  // The second argument picks the colour: index 0 for the first instance gives the inactive one,
  // index 1 here the active one.
  marks().visualise(true, 1, sound_, there_);
  const Maths::Color4b inactive(JEditor::SoundVis::kDefaultColours[0]);
  const Maths::Color4b active(JEditor::SoundVis::kDefaultColours[1]);
  EXPECT_EQ(shaderOf(meshOf(here_)), JEditor::VisHelpers::uniformShader(inactive));
  EXPECT_EQ(shaderOf(meshOf(there_)), JEditor::VisHelpers::uniformShader(active)) << "the active sound's colour";

  // These handles are kept past the change on purpose. They turn invalid once their meshes are
  // destroyed, which is how a rebuild is recognised.
  const J::Mesh hereBefore = meshOf(here_);
  const J::Mesh thereBefore = meshOf(there_);
  const Maths::Color4b red(0xFFFF0000u);
  // Only the active colour changes, yet the inactive marker is rebuilt as well and has to come out
  // in its old colour.
  setColour(JEditor::kSoundActive, red.value());
  EXPECT_FALSE(hereBefore.valid() || thereBefore.valid()) << "both markers rebuilt, the old meshes gone";
  EXPECT_EQ(shaderOf(meshOf(there_)), JEditor::VisHelpers::uniformShader(red));
  EXPECT_EQ(shaderOf(meshOf(here_)), JEditor::VisHelpers::uniformShader(inactive));

  QSignalSpy changed(prefs_, SIGNAL(changed()));
  QSignalSpy sizes(prefs_, SIGNAL(cageSizeChanged()));
  const J::Mesh kept = meshOf(here_);
  // The page reads back what it has just written. Any signal here would rebuild the markers for
  // nothing, and the mesh handle would no longer be equal.
  prefs_->read(prefs_->write());
  EXPECT_EQ(changed.count() + sizes.count(), 0) << "a bag with the current values";
  EXPECT_EQ(meshOf(here_), kept) << "and no colour signal rebuilt the marker";

  auto* scale = projectPrefsPage<JEditor::SceneScalePref>("Core/Scene Scale");
  ASSERT_NE(scale, nullptr);
  scale->setScale(20.0f);
  EXPECT_FALSE(kept.valid());
  // At size step 0 the mouths reach 1.5 × 0.025 = 0.0375, so a scale of 20 gives 0.75. The second
  // argument only affects the corner count, which is not used here.
  EXPECT_NEAR(extentOf(meshOf(here_), 0.5f).largest, 20.0f * 0.0375f, kGrid) << "the new scale";
  EXPECT_NEAR(extentOf(meshOf(there_), 0.5f).largest, 20.0f * 0.0375f, kGrid);
}

// The test holds its own handle past the mark's end, so a marker that merely dropped its reference
// would leave the mesh valid here.
TEST_F(SoundMarker, TheMarkersMeshGoesWithItsMark) {
  marks().visualise(true, 0, sound_, here_);
  const J::Mesh mesh = meshOf(here_);
  ASSERT_TRUE(mesh.valid());
  marks().visualise(false, 0, sound_, here_);
  EXPECT_EQ(markerOf(here_), nullptr);
  EXPECT_FALSE(mesh.valid()) << "destroyed, not only released";
}

TEST_F(SoundMarker, TheDefaultsAndStoredKeysGoThroughTheSetters) {
  EXPECT_EQ(stored("CageSize"), "0");
  EXPECT_EQ(colourStored("SVCInactive"), 0xC000C000u) << "green 192, alpha 192";
  EXPECT_EQ(colourStored("SVCActive"), 0xC000FF00u);
  Utils::Ref<JEditor::PropertyBag> bag = JEditor::PropertyBag::create();
  bag->setInt("CageSize", 4);
  bag->setColour("SVCActive", Maths::Color4b(0xFF0000FFu));
  // A key none of these checks ask about, there to show that loading gets past it.
  bag->setString("Other", "7");
  QSignalSpy changed(prefs_, SIGNAL(changed()));
  prefs_->read(bag);
  EXPECT_EQ(changed.count(), 0) << "loading tells no one to store";
  EXPECT_EQ(stored("CageSize"), "4");
  EXPECT_EQ(colourStored("SVCActive"), 0xFF0000FFu);
  EXPECT_EQ(colourStored("SVCInactive"), 0xC000C000u) << "a missing key keeps its value";
  // The same setting is changed again, this time through the setter, to separate an edit from a
  // load: only the edit announces itself.
  setSize(-3);
  EXPECT_EQ(changed.count(), 1) << "an edit does";
  EXPECT_EQ(stored("CageSize"), "-3");
}

TEST_F(SoundMarker, ThePagesComboKeepsAColourEditedUntilApplied) {
  const Utils::Ref<JEditor::PrefsPage> page = prefs_->createPage();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->title(), "Sound Visualisation");
  EXPECT_EQ(page->helpFile(), "J_Data/soundvispref.html");
  QWidget* form = page->widget();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->inherits("JEditor::SoundVisWidgetImpl"));
  // The controls are found by object name because the form's own class is not available here. The
  // initialisers follow the member order, and the check after them stops the test before a missing
  // control is used.
  struct {
    QSlider* sliderCageSize_;
    QComboBox* comboColorType_;
    RGBAPicker* rgbaColor_;
    QLabel* lblNumCageSize_;
  } parts{form->findChild<QSlider*>("sliderCageSize_"), form->findChild<QComboBox*>("comboColorType_"),
          form->findChild<RGBAPicker*>("rgbaColor_"), form->findChild<QLabel*>("lblNumCageSize_")};
  auto* widget = &parts;
  ASSERT_TRUE(parts.sliderCageSize_ && parts.comboColorType_ && parts.rgbaColor_ && parts.lblNumCageSize_);
  EXPECT_EQ(widget->sliderCageSize_->minimum(), -10);
  EXPECT_EQ(widget->sliderCageSize_->maximum(), 10);
  ASSERT_EQ(widget->comboColorType_->count(), 2);
  EXPECT_EQ(widget->comboColorType_->itemText(0), "Inactive");
  EXPECT_EQ(widget->comboColorType_->itemText(1), "Active");
  EXPECT_EQ(widget->rgbaColor_->value().value(), 0xC000C000u);

  const Maths::Color4b edited(0xFF102030u);
  const Maths::Color4b chosen(0xFF405060u);
  widget->rgbaColor_->setValue(edited);
  widget->comboColorType_->setCurrentIndex(1);
  // setCurrentIndex() alone does not emit activated, which Qt keeps for a user's choice, so the
  // test emits it to make the page swap colours.
  emit widget->comboColorType_->activated(1);
  EXPECT_EQ(widget->rgbaColor_->value().value(), 0xC000FF00u) << "the active colour shown";
  widget->rgbaColor_->setValue(chosen);
  widget->sliderCageSize_->setValue(7);
  EXPECT_EQ(widget->lblNumCageSize_->text(), "7");
  EXPECT_EQ(colourStored("SVCInactive"), 0xC000C000u) << "nothing until applied";
  EXPECT_EQ(stored("CageSize"), "0");

  // Two colours are pending in different places: the inactive one was put aside when the combo
  // switched, and the active one is still in the picker. Applying has to collect both.
  page->apply();
  EXPECT_EQ(colourStored("SVCInactive"), edited.value()) << "the colour kept by the combo";
  EXPECT_EQ(colourStored("SVCActive"), chosen.value()) << "the picker's";
  EXPECT_EQ(stored("CageSize"), "7");
  widget->comboColorType_->setCurrentIndex(0);
  emit widget->comboColorType_->activated(0);
  EXPECT_EQ(widget->rgbaColor_->value().value(), edited.value());
}

}  // namespace
}  // namespace JDataTest
