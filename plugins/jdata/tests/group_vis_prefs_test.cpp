// The group visualisation page as the preferences manager and dialog meet it: stored bags read through the
// setters (unknown and mistyped entries skipped), the signals that tell the visualisers and the manager, the
// defaults of a null bag, the size steps, and the page's widget that changes nothing until applied.
#include <QtTest/QSignalSpy>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSlider>

#include "common/vis_prefs.h"
#include "jdata_test_support.h"
#include "jemanager/manager.h"
#include "jemanager/prefs_page.h"
#include "jemanager/property_bag.h"
#include "jewidgets/maths_metatypes.h"
#include "jewidgets/rgb_picker.h"
#include "prefs_pages.h"

namespace JDataTest {
namespace {

// The page object comes from the editor's own registry rather than being built here, so SetUp
// reads a null bag into it. That puts every value back to its default, and a value left by an
// earlier reading cannot leak into a test.
class GroupVisPrefs : public Editor {
 protected:
  void SetUp() override {
    Editor::SetUp();
    prefs_ = appPrefsPage<JEditor::PrefsPageBuilder>("Core/Visualisation/Group");
    ASSERT_NE(prefs_, nullptr);
    prefs_->read(Utils::Ref<JEditor::PropertyBag>());
  }
  QString stored(const char* key) const {
    QString text;
    prefs_->write()->getString(key, text);
    return text;
  }
  // Joins what write() puts in the bag, so the expectations check the written form and not the
  // page's members. The colour is stored as decimal text and shown here in hex: "4278190335"
  // becomes "ff0000ff".
  QString storedValues() const {
    return QStringList{stored("SizeToBox"), stored("TripodThickness"), stored("TripodLength"), stored("MarkerSize"),
                       QString::number(stored("MarkerColor").toUInt(), 16)}
        .join(' ');
  }

  JEditor::PrefsPageBuilder* prefs_ = nullptr;
};

TEST_F(GroupVisPrefs, StoredBagsGoThroughTheSettersAndOnlyEditsTellTheManager) {
  EXPECT_EQ(storedValues(), "yes 0 0 0 ffffff00") << "the defaults";
  // The signals are named as strings because prefs_ is only a pointer to the base builder. Qt then
  // looks them up at run time in the meta-object of the actual page, as invokeMethod does for the
  // slots below.
  QSignalSpy changed(prefs_, SIGNAL(changed()));
  QSignalSpy tripod(prefs_, SIGNAL(changedActiveMesh()));
  QSignalSpy marker(prefs_, SIGNAL(changedNormalMesh()));
  // The cases run in order on one page, and each starts from the values the previous one left.
  // Thickness and length each count once for the tripod, so the third case gives 2 tripod signals
  // and 1 marker signal.
  const struct {
    const char* what;
    std::vector<std::pair<const char*, const char*>> entries;
    const char* values;
    int tripods;
    int markers;
  } cases[] = {
      {"only the colour", {{"MarkerColor", "4278190335"}}, "yes 0 0 0 ff0000ff", 0, 1},
      {"the same values again", {{"MarkerColor", "4278190335"}, {"SizeToBox", "yes"}}, "yes 0 0 0 ff0000ff", 0, 0},
      {"steps kept beyond the sliders' range",
       {{"TripodThickness", "25"}, {"TripodLength", "-3"}, {"MarkerSize", "-40"}},
       "yes 25 -3 -40 ff0000ff", 2, 1},
      {"mistyped and unknown entries skipped",
       {{"TripodThickness", "thick"}, {"SizeToBox", "maybe"}, {"MarkerColor", "red"}, {"CageColor", "1"}},
       "yes 25 -3 -40 ff0000ff", 0, 0},
      {"a switch", {{"SizeToBox", "no"}}, "no 25 -3 -40 ff0000ff", 1, 0},
  };
  for (const auto& c : cases) {
    // Only the two mesh spies start afresh for each case. The spy on changed() keeps adding up, so
    // its one check after the loop covers all the readings.
    tripod.clear();
    marker.clear();
    const Utils::Ref<JEditor::PropertyBag> bag = JEditor::PropertyBag::create();
    for (const auto& [key, text] : c.entries) bag->setString(key, text);
    prefs_->read(bag);
    EXPECT_EQ(storedValues(), c.values) << c.what;
    EXPECT_EQ(tripod.count(), c.tripods) << c.what;
    EXPECT_EQ(marker.count(), c.markers) << c.what;
  }
  const Utils::Ref<JEditor::PropertyBag> nested = JEditor::PropertyBag::create();
  nested->setBag("MarkerSize", JEditor::PropertyBag::create());
  prefs_->read(nested);
  EXPECT_EQ(stored("MarkerSize"), "-40") << "a nested bag is no step";
  EXPECT_EQ(changed.count(), 0) << "reading tells the manager nothing";

  // A null bag sets everything back, whereas a bag that lacks a key leaves that value alone.
  prefs_->read(Utils::Ref<JEditor::PropertyBag>());
  EXPECT_EQ(storedValues(), "yes 0 0 0 ffffff00");
  EXPECT_EQ(changed.count(), 0);

  // The marker size is 0 since the null bag was read, so this call must not signal.
  ASSERT_TRUE(QMetaObject::invokeMethod(prefs_, "setMarkerSize", Q_ARG(int, 0)));
  EXPECT_EQ(changed.count(), 0) << "an equal value is no change";
  // Drops the mesh signals that going back to the defaults may have sent, so that the counts below
  // belong to the two edits.
  tripod.clear();
  marker.clear();
  ASSERT_TRUE(QMetaObject::invokeMethod(prefs_, "setTripodLength", Q_ARG(int, 4)));
  ASSERT_TRUE(QMetaObject::invokeMethod(prefs_, "setMarkerColor", Q_ARG(Maths::Color4b, Maths::Color4b(0xFF00FF00u))));
  EXPECT_EQ(changed.count(), 2);
  EXPECT_EQ(tripod.count(), 1);
  EXPECT_EQ(marker.count(), 1);
  ASSERT_TRUE(QMetaObject::invokeMethod(prefs_, "onScaleChanged", Q_ARG(float, 2.0f)));
  EXPECT_EQ(tripod.count(), 2) << "a new scene scale remakes both";
  EXPECT_EQ(marker.count(), 2);
  EXPECT_EQ(changed.count(), 2) << "but changes no preference";
}

// The steps are linear with a different slope on each side of 0. Below it a step is worth 0.08, so
// -5 gives 1 - 0.4 = 0.6; above it a step is worth 0.4, so 1 gives 1.4. Steps past -10 or 10 give
// the end values 0.2 and 5.
TEST_F(GroupVisPrefs, SizeStepsRunFromAFifthToFiveTimesTheBaseAndStopThere) {
  const struct {
    int step;
    float factor;
  } cases[] = {{-40, 0.2f}, {-10, 0.2f}, {-5, 0.6f}, {0, 1.0f}, {1, 1.4f}, {10, 5.0f}, {25, 5.0f}};
  for (const auto& c : cases) {
    EXPECT_NEAR(JEditor::VisPrefs::sizeStep(c.step), c.factor, 1e-6f) << c.step;
  }
  EXPECT_EQ(JEditor::VisPrefs::sizeStep(0), 1.0f) << "exactly the base at 0";
}

TEST_F(GroupVisPrefs, ThePageShowsTheValuesOnWiderSlidersAndAppliesThemOnlyWhenAsked) {
  // Set before the page is created, so that the widget has a value other than the default to pick
  // up.
  ASSERT_TRUE(QMetaObject::invokeMethod(prefs_, "setTripodThickness", Q_ARG(int, -7)));
  const Utils::Ref<JEditor::PrefsPage> page = prefs_->createPage();
  EXPECT_EQ(page->title(), "Group Visualisation");
  EXPECT_EQ(page->helpFile(), "J_Data/groupvispref.html");
  std::unique_ptr<QWidget> widget(page->widget());
  auto* thickness = widget->findChild<QSlider*>(QStringLiteral("sliderTripodThickness_"));
  auto* length = widget->findChild<QSlider*>(QStringLiteral("sliderTripodLength_"));
  auto* picker = widget->findChild<RGBPicker*>(QStringLiteral("rgbMarkerColor_"));
  auto* sizeToBox = widget->findChild<QCheckBox*>(QStringLiteral("chkSizeToBox_"));
  ASSERT_TRUE(thickness && length && picker && sizeToBox);
  // The range limits only what can be dragged; a stored step outside it is kept, as the first test
  // shows with 25 and -40.
  EXPECT_EQ(thickness->minimum(), -10);
  EXPECT_EQ(thickness->maximum(), 10);
  EXPECT_EQ(thickness->value(), -7);
  EXPECT_EQ(widget->findChild<QLabel*>(QStringLiteral("lblNumTripodThickness_"))->text(), "-7");
  EXPECT_EQ(widget->findChild<QLabel*>(QStringLiteral("TextLabel1"))->text(), "Size tripod to box:");
  EXPECT_EQ(picker->value().value(), 0xFFFFFF00u);
  EXPECT_TRUE(sizeToBox->isChecked());

  // Created after the thickness was set, so that only what apply() does is counted.
  QSignalSpy changed(prefs_, SIGNAL(changed()));
  length->setValue(10);
  picker->setValue(Maths::Color4b(0xFF0000FFu));
  sizeToBox->setChecked(false);
  EXPECT_EQ(widget->findChild<QLabel*>(QStringLiteral("lblNumTripodLength_"))->text(), "10");
  EXPECT_EQ(storedValues(), "yes -7 0 0 ffffff00") << "nothing before the page applies";
  page->apply();
  EXPECT_EQ(storedValues(), "no -7 10 0 ff0000ff");
  // One signal for each value that differs: length, colour and the box. Thickness and marker size
  // were not touched and add none.
  EXPECT_EQ(changed.count(), 3);
}

}  // namespace
}  // namespace JDataTest
