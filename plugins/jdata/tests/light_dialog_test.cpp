// The light dialog over the sample's "lamp" (radius 50, intensity 2.5 at the source and 0.5 at the radius,
// shown by the instance "lamp"): the geometry tabs and its own two; the intensity at the radius bounded by the
// one at the source and by 1, never below its own minimum; the inner and outer angles bounding each other
// in degrees while the engine keeps radians; only the radius and the outer angle measuring the instance
// again; edits within 0.001 and refused input writing nothing; the colour picked through the prompter; and a
// read-only dialog's widgets disabled.
#include <QtTest/QSignalSpy>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "asset_dialog_support.h"
#include "environment_dialog_support.h"
#include "jewidgets/float_scaled_slider.h"
#include "jewidgets/rgb_picker.h"
#include "jserver/light.h"

namespace JDataTest {
namespace {

// Pi / 180 in single precision, for setting and checking the engine's radians from the dialog's
// degrees: 20 degrees become about 0.349.
constexpr float kRadiansPerDegree = 0.01745329238474369f;

// Keeps a handle to the lamp, so a test can compare what the dialog shows with what the engine
// holds. The slider helpers work on the dialog opened last, so open comes first.
class LightDialog : public AssetDialogTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(AssetDialogTest::SetUp());
    // A skip in the base set-up only returns from that function and is no fatal failure, so it has
    // to be asked for here before the sample is used.
    if (IsSkipped()) return;
    lamp_ = J::Light::find("lamp");
    ASSERT_TRUE(lamp_.valid() && instance("lamp").valid());
  }

  QWidget* open(const char* pageName, bool readOnly = false) {
    return AssetDialogTest::open(lamp_, J::Light::classType(), pageName, readOnly);
  }
  FloatScaledSlider& slider(const char* pageName, const char* name) {
    return *widget<FloatScaledSlider>(*page<QWidget>(*dialog_, pageName), name);
  }
  FloatScaledSlider& colourPage(const char* name) { return slider("LightCIPPImpl", name); }
  FloatScaledSlider& anglePage(const char* name) { return slider("LightAnglePPImpl", name); }
  // The slider's edit given the text and left, on the slider's page brought to the front.
  void typeInto(FloatScaledSlider& field, const QString& text) {
    // The field may be on either page, so the one that is its ancestor is looked for; page is then
    // called for bringing it to the front, and its result is dropped.
    for (const char* name : {"LightCIPPImpl", "LightAnglePPImpl"}) {
      QWidget* holder = dialog_->findChild<QWidget*>(QString::fromUtf8(name));
      if (holder && holder->isAncestorOf(&field)) page<QWidget>(*dialog_, name);
    }
    type(field, text);
  }
  static int lampAnnouncements(const QSignalSpy& spy) {
    int count = 0;
    // The light and its instance share the name "lamp"; only announcements of the instance count,
    // each comparison adding 0 or 1.
    for (const QList<QVariant>& arguments : spy) count += arguments.at(0).value<J::Object>() == instance("lamp");
    return count;
  }

  J::Light lamp_;
};

TEST_F(LightDialog, ShowsColourRadiusIntensitiesAndAnglesUnderTheGeometryTabs) {
  // The angles are set in the engine before the dialog opens, so the 20 and 40 checked below must
  // come from the conversion to degrees. The setters return 0 on success.
  ASSERT_EQ(lamp_.setMinAngle(20.0f * kRadiansPerDegree), 0u);
  ASSERT_EQ(lamp_.setMaxAngle(40.0f * kRadiansPerDegree), 0u);
  ASSERT_NE(open("LightCIPPImpl"), nullptr);
  EXPECT_EQ(dialog_->objectName(), "LightPropDlg");
  EXPECT_EQ(tabLabels(*dialog_),
            (QStringList{"Object", "Capabilities", "Instances", "Box", "Color/Intensity", "Angles"}));
  EXPECT_EQ(shownValue(colourPage("fssRadius_")), "50");
  EXPECT_EQ(shownValue(colourPage("fssIntensityO_")), "2.5");
  EXPECT_EQ(shownValue(colourPage("fssIntensityR_")), "0.5");
  EXPECT_EQ(shownValue(anglePage("fssMinAngle_")), "20");
  EXPECT_EQ(shownValue(anglePage("fssMaxAngle_")), "40");
}

TEST_F(LightDialog, TheIntensityAtTheRadiusStaysAtOrBelowTheSourceAndOneAndNeverBelowItsMinimum) {
  ASSERT_NE(open("LightCIPPImpl"), nullptr);
  activate(*dialog_);
  // The limit is the smaller of the source's intensity and 1. With 0.4 at the source it is 0.4, so
  // 0.45 is refused; with 5 it is 1, so 1.5 is refused.
  const struct {
    const char* atSource;
    const char* tooHigh;
    const char* refusal;
  } steps[] = {{"0.4", "0.45", "Entered value 0.45 is bigger than max value 0.4"},
               {"5", "1.5", "Entered value 1.5 is bigger than max value 1"}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.atSource);
    typeInto(colourPage("fssIntensityO_"), step.atSource);
    EXPECT_FLOAT_EQ(lamp_.intensityO(), QString(step.atSource).toFloat());
    typeInto(colourPage("fssIntensityR_"), step.tooHigh);
    EXPECT_EQ(lastMessage(), QString("Can't set value / ") + step.refusal);
  }
  // Both values typed for the radius were refused, so the engine still holds the sample's 0.5.
  // Lowering the limit to 0.4 changes only what the slider shows.
  typeInto(colourPage("fssIntensityO_"), "0.4");
  EXPECT_EQ(shownValue(colourPage("fssIntensityR_")), "0.4") << "clamped on screen";
  EXPECT_FLOAT_EQ(lamp_.intensityR(), 0.5f) << "kept until the user moves it";
  deactivate();
  dialog_->close();
  settle();

  // Set through the engine while no dialog is open, so the next one works out its limit from it:
  // 0.005 lies below the slider's minimum of 0.01, and the limit becomes 0.01. Opening must not
  // write that back, hence the 0.5 checked last.
  ASSERT_EQ(lamp_.setIntensityO(0.005f), 0u);
  ASSERT_NE(open("LightCIPPImpl"), nullptr);
  EXPECT_EQ(shownValue(colourPage("fssIntensityR_")), "0.01") << "the limit stops at the slider's minimum";
  EXPECT_FLOAT_EQ(lamp_.intensityR(), 0.5f);
}

TEST_F(LightDialog, TheAnglesBoundEachOtherInDegreesAndAreKeptInRadians) {
  ASSERT_EQ(lamp_.setMinAngle(20.0f * kRadiansPerDegree), 0u);
  ASSERT_EQ(lamp_.setMaxAngle(40.0f * kRadiansPerDegree), 0u);
  ASSERT_NE(open("LightAnglePPImpl"), nullptr);
  activate(*dialog_);
  // With the angles at 20 and 40, the first two rows hit the bound given by the other angle and
  // the last two the fixed ends, 90 and 0.
  const struct {
    const char* field;
    const char* typed;
    const char* refusal;
  } refused[] = {{"fssMinAngle_", "50", "Entered value 50 is bigger than max value 40"},
                 {"fssMaxAngle_", "10", "Entered value 10 is smaller than min value 20"},
                 {"fssMaxAngle_", "100", "Entered value 100 is bigger than max value 90"},
                 {"fssMinAngle_", "-1", "Entered value -1 is smaller than min value 0"}};
  for (const auto& typing : refused) {
    SCOPED_TRACE(typing.typed);
    typeInto(anglePage(typing.field), typing.typed);
    EXPECT_EQ(lastMessage(), QString("Can't set value / ") + typing.refusal);
  }
  // None of the four refusals may have announced a change. The list is not emptied afterwards, so
  // the check at the end counts from here.
  EXPECT_EQ(heard(), QStringList());
  typeInto(anglePage("fssMinAngle_"), "30");
  EXPECT_FLOAT_EQ(lamp_.minAngle(), 30.0f * kRadiansPerDegree);
  // 25 was allowed while the inner angle was 20; raising that to 30 moved the outer angle's lower
  // bound, so it is refused now.
  typeInto(anglePage("fssMaxAngle_"), "25");
  EXPECT_EQ(lastMessage(), "Can't set value / Entered value 25 is smaller than min value 30");
  typeInto(anglePage("fssMaxAngle_"), "60");
  EXPECT_FLOAT_EQ(lamp_.maxAngle(), 60.0f * kRadiansPerDegree);
  // One entry for each accepted edit, 30 and 60; the refused 25 adds none.
  EXPECT_EQ(heard(), (QStringList{"object", "object"}));
}

TEST_F(LightDialog, OnlyTheRadiusAndTheOuterAngleMeasureTheInstanceAgain) {
  ASSERT_NE(open("LightCIPPImpl"), nullptr);
  activate(*dialog_);
  QSignalSpy announced(tool(), &JEditor::JData::objectChanged);
  // The order keeps each value within its limits: 0.25 is below the 3 just typed at the source, 0
  // fits under any outer angle, and 10 fits under the 45 typed before it. The final 10 is also a
  // real change after the 0, so its count of no announcements means something.
  const struct {
    const char* page;
    const char* field;
    const char* typed;
    int measured;
  } edits[] = {{"LightCIPPImpl", "fssIntensityO_", "3", 0},   {"LightCIPPImpl", "fssIntensityR_", "0.25", 0},
               {"LightAnglePPImpl", "fssMinAngle_", "0", 0},  {"LightCIPPImpl", "fssRadius_", "80", 1},
               {"LightAnglePPImpl", "fssMaxAngle_", "45", 1}, {"LightAnglePPImpl", "fssMinAngle_", "10", 0}};
  for (const auto& edit : edits) {
    SCOPED_TRACE(edit.field);
    // Emptied for each edit, so the count belongs to that edit alone and a second announcement
    // would fail too.
    announced.clear();
    typeInto(slider(edit.page, edit.field), edit.typed);
    EXPECT_EQ(lampAnnouncements(announced), edit.measured);
  }
  EXPECT_FLOAT_EQ(lamp_.radius(), 80.0f);
  EXPECT_GT(instance("lamp").box().max.x, 50.0f) << "the instance's box follows the radius";
  // The answer has to be waiting before the click, which asks for the colour. The spy and the
  // heard list are emptied as well, so the checks see the colour edit alone.
  prompter_->answerColour(QColor(255, 0, 0));
  announced.clear();
  forget();
  click(*widget<RGBPicker>(*page<QWidget>(*dialog_, "LightCIPPImpl"), "rgbColor_")
             ->findChild<QPushButton*>(QStringLiteral("btnSwatch_")));
  // Opaque red, packed with alpha in the top byte and red in the next.
  EXPECT_EQ(Maths::Color4b(lamp_.color()).value(), 0xffff0000u);
  EXPECT_EQ(heard(), QStringList{"object"});
  EXPECT_EQ(lampAnnouncements(announced), 0);
}

TEST_F(LightDialog, EditsWithinAThousandthAndRefusedInputWriteNothing) {
  ASSERT_NE(open("LightCIPPImpl"), nullptr);
  // The snapshot and the undo count are taken before any typing, to be compared once all four
  // inputs are done.
  const Utils::Ref<JEditor::JObjectData> before = snapshotOf(lamp_);
  const int steps = history().undoCount();
  activate(*dialog_);
  // 50.0005 is 0.0005 from the radius. 2.501 lies at the edge: in single precision it is about
  // 0.00099993 above 2.5, just within the thousandth.
  typeInto(colourPage("fssRadius_"), "50.0005");
  typeInto(colourPage("fssIntensityO_"), "2.501");
  typeInto(colourPage("fssRadius_"), "abc");
  EXPECT_EQ(lastMessage(), "Can't set value / Entered value abc is not a number");
  typeInto(anglePage("fssMaxAngle_"), "100");
  EXPECT_EQ(lastMessage(), "Can't set value / Entered value 100 is bigger than max value 90");
  deactivate();
  EXPECT_TRUE(sameSnapshot(*before, lamp_));
  // The float comparison allows about 0.000015 at 50, so a written 50.0005 would be noticed.
  EXPECT_FLOAT_EQ(lamp_.radius(), 50.0f);
  EXPECT_EQ(heard(), QStringList());
  EXPECT_EQ(history().undoCount(), steps);
  EXPECT_FALSE(fileChanged());
}

TEST_F(LightDialog, AReadOnlyDialogShowsEveryValueWithEveryWidgetDisabled) {
  ASSERT_NE(open("LightCIPPImpl", true), nullptr);
  for (const char* name : {"fssRadius_", "fssIntensityO_", "fssIntensityR_"}) {
    EXPECT_FALSE(colourPage(name).isEnabled()) << name;
  }
  // The picker's inner button is checked, since that is what a user clicks to change the colour.
  EXPECT_FALSE(widget<RGBPicker>(*page<QWidget>(*dialog_, "LightCIPPImpl"), "rgbColor_")
                   ->findChild<QPushButton*>(QStringLiteral("btnSwatch_"))
                   ->isEnabled());
  EXPECT_FALSE(anglePage("fssMinAngle_").isEnabled());
  EXPECT_FALSE(anglePage("fssMaxAngle_").isEnabled());
  EXPECT_EQ(shownValue(colourPage("fssRadius_")), "50");
}

}  // namespace
}  // namespace JDataTest
