// The grid-snap tool: positions snapped along a move handle's axes to the project's grid spacing, angles to
// the snap angle; its two pages (their forms, the preset buttons, apply, a bad field) and their settings
// through a stored bag and back.
#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>
#include <QtWidgets/QDialog>

#include <cmath>

#include "core_test_support.h"
#include "jemanager/plugin_tool.h"
#include "gridsnap/grid_snap_app_pref.h"
#include "gridsnap/grid_snap_forms.h"
#include "gridsnap/grid_snap_impl.h"
#include "gridsnap/grid_snap_proj_pref.h"
#include "jemanager/prefs_manager.h"
#include "jemanager/property_bag.h"
#include "jemanager/scripted_prompter.h"
#include "jemanager/service_keys.h"

namespace {

using JEditor::GridSnap;
using JEditor::GridSnapAppPref;
using JEditor::GridSnapProjPref;

// Radians in one degree. The tool takes and returns angles in radians, while the snap angle
// setting is in degrees.
constexpr float kDegree = 3.14159265f / 180.0f;

// One row of the move-snap table: where the handle is dragged to, the axes it may move along, the
// grid spacing, and the position expected back.
struct SnapCase {
  Maths::Vec3f target;
  int constraint;
  float spacing;
  Maths::Vec3f snapped;
};

// Builds the tool over two settings pages of its own, without an editor or an application, so each
// test starts from the default settings and cannot disturb the shared page instances.
class GridSnapTool : public ::testing::Test {
 protected:
  GridSnapTool() : tool_(info_, app_, proj_) {}

  JEditor::PluginToolInfo info_{GridSnap::kToolKey, 1040000, "snaps"};
  GridSnapAppPref app_;
  GridSnapProjPref proj_;
  // Declared last, so that the information and pages it is given exist before it and are destroyed
  // after it.
  JEditor::GridSnapImpl tool_;
};

TEST_F(GridSnapTool, MoveSnapRoundsTheConstrainedAxesToTheGridSpacingAndLeavesTheOthers) {
  app_.setMoveSnap(GridSnapAppPref::kMoveSnapGrid);
  // A constrained coordinate is divided by the spacing, rounded to a whole number and multiplied
  // back: 12.4 at spacing 5 is 2.48 steps, so 2 steps or 10, and -7.6 is -1.52 steps, so -10. A
  // half goes away from zero: -3.5 at spacing 1 becomes -4. The codes 7 and -1 name no constraint
  // and leave the position as kNone does.
  const SnapCase cases[] = {
      {{1.4f, 2.6f, -3.5f}, GridSnap::kX, 1.0f, {1.0f, 2.6f, -3.5f}},
      {{1.4f, 2.6f, -3.5f}, GridSnap::kY, 1.0f, {1.4f, 3.0f, -3.5f}},
      {{1.4f, 2.6f, -3.5f}, GridSnap::kZ, 1.0f, {1.4f, 2.6f, -4.0f}},
      {{1.4f, 2.6f, -3.5f}, GridSnap::kXY, 1.0f, {1.0f, 3.0f, -3.5f}},
      {{1.4f, 2.6f, -3.5f}, GridSnap::kYZ, 1.0f, {1.4f, 3.0f, -4.0f}},
      {{1.4f, 2.6f, -3.5f}, GridSnap::kXZ, 1.0f, {1.0f, 2.6f, -4.0f}},
      {{1.4f, 2.6f, -3.5f}, GridSnap::kNone, 1.0f, {1.4f, 2.6f, -3.5f}},
      {{1.4f, 2.6f, -3.5f}, 7, 1.0f, {1.4f, 2.6f, -3.5f}},
      {{1.4f, 2.6f, -3.5f}, -1, 1.0f, {1.4f, 2.6f, -3.5f}},
      {{0.3f, 0.62f, 10.1f}, GridSnap::kXZ, 0.25f, {0.25f, 0.62f, 10.0f}},
      {{-0.13f, 0.38f, 0.0f}, GridSnap::kXY, 0.25f, {-0.25f, 0.5f, 0.0f}},
      {{12.4f, -7.6f, 2.4f}, GridSnap::kXY, 5.0f, {10.0f, -10.0f, 2.4f}},
      {{12.342f, 0.0f, -0.004f}, GridSnap::kXZ, 0.01f, {12.34f, 0.0f, 0.0f}},
  };
  for (const SnapCase& snap : cases) {
    proj_.setGridSpacing(snap.spacing);
    Maths::Vec3f target = snap.target;
    tool_.snapPosition(target, snap.constraint);
    for (unsigned int axis = 0; axis < 3; ++axis) {
      // A tolerance is needed because results such as 12.34 have no exact float value.
      EXPECT_NEAR(target[axis], snap.snapped[axis], 1e-4f)
          << "axis " << axis << " of constraint " << snap.constraint << " with spacing " << snap.spacing;
    }
  }
}

// Move snap is off by default, so even the constrained axes keep their values; with it on, this
// target would go to 1 and 3.
TEST_F(GridSnapTool, WithMoveSnapOffThePositionStays) {
  Maths::Vec3f target(1.4f, 2.6f, -3.5f);
  tool_.snapPosition(target, GridSnap::kXY);
  EXPECT_EQ(target.x, 1.4f);
  EXPECT_EQ(target.y, 2.6f);
}

// With snapping off the angle comes back unchanged, so the first check can compare exactly.
TEST_F(GridSnapTool, RotateSnapRoundsAnglesToTheSnapAngle) {
  EXPECT_EQ(tool_.snapAngle(0.3f), 0.3f) << "rotate snap is off";
  app_.setRotateSnap(true);
  // The turning point at 15 degrees is 7.5: 7 degrees falls to 0 and 8 rises to 15. In radians,
  // 0.3 is about 17.2 degrees and snaps to 15, -0.2 is about -11.5 and snaps to -15, and -1.0 is
  // about -57.3 and snaps to -60.
  const std::pair<float, float> fifteen[] = {
      {0.3f, 15 * kDegree}, {-0.2f, -15 * kDegree}, {7 * kDegree, 0.0f}, {8 * kDegree, 15 * kDegree},
      {181 * kDegree, 180 * kDegree}, {-1.0f, -60 * kDegree}};
  for (const auto& [angle, snapped] : fifteen) EXPECT_NEAR(tool_.snapAngle(angle), snapped, 1e-5f) << angle;
  // With steps of 45 the turning point between the first two is 67.5 degrees: 1.0 radian is about
  // 57.3 and goes to 45, 1.2 is about 68.8 and goes to 90.
  app_.setSnapAngle(45.0f);
  EXPECT_NEAR(tool_.snapAngle(1.0f), 45 * kDegree, 1e-5f);
  EXPECT_NEAR(tool_.snapAngle(1.2f), 90 * kDegree, 1e-5f);
}

TEST_F(GridSnapTool, KeepsTheHighlightedHandlesConstraintAndNoneForAnUnknownCode) {
  EXPECT_EQ(tool_.constraint(), GridSnap::kNone);
  tool_.setConstraint(GridSnap::kYZ);
  EXPECT_EQ(tool_.constraint(), GridSnap::kYZ);
  // An unknown code clears the constraint; it does not leave the earlier kYZ standing.
  tool_.setConstraint(9);
  EXPECT_EQ(tool_.constraint(), GridSnap::kNone);
  EXPECT_EQ(tool_.info()->id(), QStringLiteral("vesk/core/gridsnap"));
}

TEST_F(GridSnapTool, ValuesNotGreaterThanZeroAreRefused) {
  // Infinity and 2.0e6 are refused too, although they are above zero. NaN is in the list because
  // every ordered comparison with it is false, so a plain test for "zero or less" would let it
  // through.
  const float refused[] = {0.0f, -1.0f, NAN, INFINITY, 2.0e6f};
  for (float value : refused) {
    proj_.setGridSpacing(value);
    app_.setSurfSnapDist(value);
    app_.setSnapAngle(value);
  }
  // A refused value leaves the setting as it was, which here is still the default.
  EXPECT_EQ(proj_.gridSpacing(), 1.0f);
  EXPECT_EQ(app_.surfSnapDist(), 0.5f);
  EXPECT_EQ(app_.snapAngle(), 15.0f);
  // The choices refuse codes outside their range in the same way, both above and below it.
  app_.setGridStyle(3);
  app_.setMoveSnap(-1);
  EXPECT_EQ(app_.gridStyle(), GridSnapAppPref::kGridLines);
  EXPECT_EQ(app_.moveSnap(), GridSnapAppPref::kMoveSnapOff);
}

// Works on the forms and pages with only an application running. The page instances are shared by
// the whole process, so a test that uses them first calls read({}) to return them to the defaults.
class GridSnapPages : public CoreTest::FormTest {
 protected:
  // Each click steps from the text the click before it left in the field, so a number of clicks
  // walks that many presets.
  static void click(QPushButton* button, int times = 1) {
    for (int count = 0; count < times; ++count) button->click();
  }
};

TEST_F(GridSnapPages, TheFormsAreNamedAfterTheirClassesAndShowTheirTexts) {
  JEditor::GridSnapProjPrefWidget proj;
  JEditor::GridSnapAppPrefWidget app;
  EXPECT_EQ(proj.objectName(), QStringLiteral("GridSnapProjPrefWidget"));
  EXPECT_EQ(app.objectName(), QStringLiteral("GridSnapAppPrefWidget"));
  // A name passed to the constructor wins over the class name.
  EXPECT_EQ(JEditor::GridSnapAppPrefWidget(nullptr, "Page").objectName(), QStringLiteral("Page"));
  // Only lower bounds are checked, since fonts and style can make a form larger than its design.
  EXPECT_GE(proj.width(), 198) << "at least the design size";
  EXPECT_GE(app.width(), 372);
  EXPECT_GE(app.height(), 229);
  EXPECT_EQ(proj.TextLabel6->text(), QStringLiteral("Grid Spacing:"));
  EXPECT_EQ(proj.btnLowPreset_->toolTip(), QStringLiteral("Lower preset grid spacing"));
  EXPECT_EQ(proj.btnHighPreset_->toolTip(), QStringLiteral("Higher preset grid spacing"));
  const std::pair<QLabel*, const char*> labels[] = {
      {app.TextLabel1_2, "Smart Grid:"}, {app.TextLabel1, "Grid Style:"},   {app.TextLabel4, "Rotate Snap:"},
      {app.TextLabel7_2, "Spacing:"},    {app.TextLabel5, "Snap Angle:"},   {app.TextLabel3, "Move Snap:"},
      {app.TextLabel7, "Snap Length:"}};
  for (const auto& [label, text] : labels) EXPECT_EQ(label->text(), QString::fromUtf8(text));
  EXPECT_EQ(app.chkSmartGrid_->text(), QString());
  EXPECT_EQ(app.rgbGridColor_->title(), QStringLiteral("Grid Color"));
  const std::pair<QPushButton*, const char*> tips[] = {
      {app.btnLowSpacing_, "Lower preset surface snap distance"}, {app.btnHighSpacing_, "Higher preset surface snap distance"},
      {app.btnLowDist_, "Lower preset surface snap distance"},    {app.btnHighDist_, "Higher preset surface snap distance"},
      {app.btnLowAngle_, "Lower preset grid spacing"},            {app.btnHighAngle_, "Higher preset grid spacing"}};
  for (const auto& [button, tip] : tips) {
    EXPECT_EQ(button->toolTip(), QString::fromUtf8(tip)) << button->objectName().toStdString();
    // The caption follows from the object name, so a button wired to the wrong side of its pair
    // would show here.
    EXPECT_EQ(button->text(), button->objectName().startsWith(QLatin1String("btnLow")) ? "<" : ">");
  }
  EXPECT_EQ(app.comboGridStyle_->count(), 0) << "the page fills the combo boxes";
  EXPECT_EQ(app.comboMoveSnap_->count(), 0);
  // The walk stops after the thirteen names listed, so widgets later in the focus chain are not
  // checked.
  EXPECT_EQ(tabOrder(app.comboGridStyle_, 13),
            (QStringList{"comboGridStyle_", "chkSmartGrid_", "comboMoveSnap_", "edtSurfSnapDist_", "btnLowDist_",
                         "btnHighDist_", "edtSurfSnapSpacing_", "btnLowSpacing_", "btnHighSpacing_", "chkRotateSnap_",
                         "edtSnapAngle_", "btnLowAngle_", "btnHighAngle_"}));
  // The label is emptied first, so the text found afterwards can come only from languageChange.
  app.TextLabel5->setText(QString());
  languageChange(&app);
  EXPECT_EQ(app.TextLabel5->text(), QStringLiteral("Snap Angle:"));
}

TEST_F(GridSnapPages, PresetButtonsKeepTheirSizeAndFieldsTheirLeastWidthAsThePageResizes) {
  JEditor::GridSnapAppPrefWidget app;
  // The sizes are the design size, a larger one, and one too small for the contents, where a
  // layout would be most inclined to squeeze the buttons.
  for (const QSize size : {QSize(372, 229), QSize(900, 600), QSize(100, 50)}) {
    app.resize(size);
    // A layout places its widgets only once the form is shown and its events are handled;
    // measuring earlier would read stale sizes.
    app.show();
    QApplication::processEvents();
    for (QPushButton* button : {app.btnLowDist_, app.btnHighAngle_, app.btnLowSpacing_}) {
      EXPECT_EQ(button->size(), QSize(19, 19));
    }
    for (QLineEdit* edit : {app.edtSurfSnapDist_, app.edtSurfSnapSpacing_, app.edtSnapAngle_}) {
      EXPECT_GE(edit->width(), 70);
    }
  }
}

TEST_F(GridSnapPages, TheProjectPageStepsThroughThePresetsAndApplies) {
  GridSnapProjPref& prefs = GridSnapProjPref::instance();
  // Resets the shared page, so that the spacing starts at 1 whatever ran before.
  prefs.read({});
  QSignalSpy changed(&prefs, &GridSnapProjPref::changed);
  const Utils::Ref<JEditor::PrefsPage> page = prefs.createPage();
  auto* form = dynamic_cast<JEditor::GridSnapProjPrefWidget*>(page->widget());
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(page->title(), QStringLiteral("Grid and Snap"));
  EXPECT_EQ(form->edtGridSpacing_->text(), QStringLiteral("1"));
  // The clicks pass one preset between 1 and 5. The four clicks down that follow go back through 1
  // and on to 0.2.
  click(form->btnHighPreset_, 2);
  EXPECT_EQ(form->edtGridSpacing_->text(), QStringLiteral("5"));
  click(form->btnLowPreset_, 4);
  EXPECT_EQ(form->edtGridSpacing_->text(), QStringLiteral("0.2"));
  form->edtGridSpacing_->setText(QStringLiteral("0.3"));
  click(form->btnLowPreset_);
  EXPECT_EQ(form->edtGridSpacing_->text(), QStringLiteral("0.2")) << "a typed value steps to the preset below";
  // Typed values outside the range of the presets stay as they are when there is nothing further
  // in that direction, and are not pulled to the nearest preset.
  form->edtGridSpacing_->setText(QStringLiteral("0.0005"));
  click(form->btnLowPreset_);
  EXPECT_EQ(form->edtGridSpacing_->text(), QStringLiteral("0.0005")) << "no preset below the smallest";
  form->edtGridSpacing_->setText(QStringLiteral("2000"));
  click(form->btnHighPreset_);
  EXPECT_EQ(form->edtGridSpacing_->text(), QStringLiteral("2000")) << "none above the largest";
  form->edtGridSpacing_->setText(QStringLiteral("0.75"));
  page->apply();
  EXPECT_EQ(prefs.gridSpacing(), 0.75f);
  // The single signal comes from apply: the clicks and typed texts before it changed only the
  // field, not the setting.
  EXPECT_EQ(changed.size(), 1);
}

TEST_F(GridSnapPages, ABadFieldKeepsTheLastValueAndSaysSo) {
  GridSnapProjPref& prefs = GridSnapProjPref::instance();
  prefs.read({});
  // The value differs from the default of 1, so the checks can tell keeping the last value from
  // falling back to the default.
  prefs.setGridSpacing(2.0f);
  JEditor::ScriptedPrompter prompter;
  const Utils::Ref<JEditor::PrefsPage> page = prefs.createPage();
  auto* form = dynamic_cast<JEditor::GridSnapProjPrefWidget*>(page->widget());
  ASSERT_NE(form, nullptr);
  for (const char* text : {"", "0", "-1", "abc"}) {
    // Setting the text from code bypasses the field's validator, so bad text reaches apply, which
    // has to check it again.
    form->edtGridSpacing_->setText(QString::fromUtf8(text));
    page->apply();
    EXPECT_EQ(prefs.gridSpacing(), 2.0f) << text;
    // Apply also puts the kept value back into the field, so the page does not go on showing text
    // that was refused.
    EXPECT_EQ(form->edtGridSpacing_->text(), QStringLiteral("2"));
  }
  ASSERT_EQ(prompter.questions().size(), 4u);
  EXPECT_EQ(prompter.questions()[0].kind, JEditor::Prompter::Kind::Warning);
  EXPECT_EQ(prompter.questions()[0].caption, QStringLiteral("Grid and Snap"));
  // Question 3 belongs to "abc", the last of the four texts; each bad text brings one warning of
  // its own.
  EXPECT_EQ(prompter.questions()[3].text,
            QStringLiteral("'abc' is not a valid grid spacing: it must be a number greater than 0 and at most 1e+06. "
                           "The grid spacing stays 2."));
  EXPECT_EQ(form->edtGridSpacing_->validator()->inherits("QDoubleValidator"), true);
}

TEST_F(GridSnapPages, TheApplicationPageShowsTheSettingsStepsThemAndApplies) {
  GridSnapAppPref& prefs = GridSnapAppPref::instance();
  prefs.read({});
  const Utils::Ref<JEditor::PrefsPage> page = prefs.createPage();
  auto* form = dynamic_cast<JEditor::GridSnapAppPrefWidget*>(page->widget());
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(page->title(), QStringLiteral("Grid and Snap"));
  EXPECT_EQ(form->comboGridStyle_->currentText(), QStringLiteral("Lines"));
  EXPECT_EQ(form->comboMoveSnap_->count(), 2);
  EXPECT_EQ(form->comboMoveSnap_->currentText(), QStringLiteral("Off"));
  EXPECT_EQ(form->edtSurfSnapDist_->text(), QStringLiteral("0.5"));
  EXPECT_EQ(form->edtSurfSnapSpacing_->text(), QStringLiteral("0.1"));
  EXPECT_EQ(form->edtSnapAngle_->text(), QStringLiteral("15"));
  EXPECT_TRUE(form->chkSmartGrid_->isChecked());
  EXPECT_FALSE(form->chkRotateSnap_->isChecked());
  EXPECT_EQ(form->rgbGridColor_->value().value(), 0xFF808080u);

  // Two steps take the angle from 15 through 22.5 to 30. The length and the spacing step
  // separately, and both arrive at 0.2 from opposite sides.
  click(form->btnHighAngle_, 2);
  click(form->btnLowDist_);
  click(form->btnHighSpacing_);
  EXPECT_EQ(form->edtSnapAngle_->text(), QStringLiteral("30"));
  EXPECT_EQ(form->edtSurfSnapDist_->text(), QStringLiteral("0.2"));
  EXPECT_EQ(form->edtSurfSnapSpacing_->text(), QStringLiteral("0.2"));
  // More clicks than there are presets left: the value stops at 90 and does not wrap round.
  click(form->btnHighAngle_, 5);
  EXPECT_EQ(form->edtSnapAngle_->text(), QStringLiteral("90")) << "the largest angle preset";
  // Steps from 90 to 45, which is checked through the setting after apply.
  click(form->btnLowAngle_);
  form->comboGridStyle_->setCurrentIndex(GridSnapAppPref::kGridDots);
  form->chkSmartGrid_->setChecked(false);
  form->comboMoveSnap_->setCurrentIndex(GridSnapAppPref::kMoveSnapGrid);
  form->chkRotateSnap_->setChecked(true);
  form->rgbGridColor_->setValue(Maths::Color4b(0x80FF0000u));
  // Up to here the edits live in the form alone; apply carries all of them to the settings
  // together.
  page->apply();
  EXPECT_EQ(prefs.gridStyle(), GridSnapAppPref::kGridDots);
  EXPECT_FALSE(prefs.smartGrid());
  EXPECT_EQ(prefs.moveSnap(), GridSnapAppPref::kMoveSnapGrid);
  EXPECT_TRUE(prefs.rotateSnap());
  EXPECT_EQ(prefs.snapAngle(), 45.0f);
  EXPECT_EQ(prefs.surfSnapDist(), 0.2f);
  EXPECT_EQ(prefs.surfSnapSpacing(), 0.2f);
  EXPECT_EQ(prefs.gridColour().value(), 0x80FF0000u);
}

TEST_F(GridSnapPages, BothPagesGoThroughTheStoreAndBackWithBadValuesReadAsTheDefaults) {
  GridSnapAppPref& app = GridSnapAppPref::instance();
  GridSnapProjPref& proj = GridSnapProjPref::instance();
  EXPECT_EQ(app.name(), QStringLiteral("Core/Grid and Snap"));
  EXPECT_EQ(proj.name(), QStringLiteral("Core/Grid and Snap"));
  EXPECT_EQ(app.type(), QStringLiteral("vesk/core/appPrefsPage"));
  EXPECT_EQ(proj.type(), QStringLiteral("vesk/core/projPrefsPage"));
  app.read({});
  proj.read({});
  // Every setting is given a value other than its default, so one that was not stored or not read
  // back would show as the default.
  app.setGridStyle(GridSnapAppPref::kGridNone);
  app.setGridColour(Maths::Color4b(0x4000FF00u));
  app.setSmartGrid(false);
  app.setMoveSnap(GridSnapAppPref::kMoveSnapGrid);
  app.setSurfSnapDist(2.5f);
  app.setSurfSnapSpacing(0.05f);
  app.setRotateSnap(true);
  app.setSnapAngle(22.5f);
  proj.setGridSpacing(0.125f);
  const Utils::Ref<JEditor::PropertyBag> appBag = app.write();
  const Utils::Ref<JEditor::PropertyBag> projBag = proj.write();
  // The bags are filled by now; going back to the defaults means that the values checked later can
  // come only from them.
  app.read({});
  proj.read({});
  EXPECT_EQ(proj.gridSpacing(), 1.0f) << "nothing stored: the defaults";
  // The spy is made after the setters have run, so it counts only what the reads below would
  // announce.
  QSignalSpy changed(&app, &GridSnapAppPref::changed);
  app.read(appBag);
  proj.read(projBag);
  EXPECT_EQ(changed.size(), 0) << "a read is no change";
  EXPECT_EQ(app.gridStyle(), GridSnapAppPref::kGridNone);
  EXPECT_EQ(app.gridColour().value(), 0x4000FF00u);
  EXPECT_FALSE(app.smartGrid());
  EXPECT_EQ(app.moveSnap(), GridSnapAppPref::kMoveSnapGrid);
  EXPECT_EQ(app.surfSnapDist(), 2.5f);
  EXPECT_EQ(app.surfSnapSpacing(), 0.05f);
  EXPECT_TRUE(app.rotateSnap());
  EXPECT_EQ(app.snapAngle(), 22.5f);
  EXPECT_EQ(proj.gridSpacing(), 0.125f);

  // The pages still hold the values from the stored bags. A bad text must therefore bring the
  // default, unlike a refused setter call, which keeps the value already there.
  const Utils::Ref<JEditor::PropertyBag> bad = JEditor::PropertyBag::create();
  const std::pair<const char*, const char*> values[] = {
      {"GridStyle", "7"},          {"GridColor", "red"},       {"SmartGrid", "maybe"},
      {"MoveSnap", "-1"},          {"SurfSnapDist", "0"},      {"SurfSnapSpacing", "nan"},
      {"RotateSnap", ""},          {"SnapAngle", "400"},       {"GridSpacing", "-2"}};
  // One bag serves both pages: GridSpacing belongs to the project page and the other keys to the
  // application page, and each page reads its own.
  for (const auto& [key, text] : values) bad->setString(key, text);
  app.read(bad);
  proj.read(bad);
  EXPECT_EQ(app.gridStyle(), GridSnapAppPref::kGridLines);
  EXPECT_EQ(app.gridColour().value(), 0xFF808080u);
  EXPECT_TRUE(app.smartGrid());
  EXPECT_EQ(app.moveSnap(), GridSnapAppPref::kMoveSnapOff);
  EXPECT_EQ(app.surfSnapDist(), 0.5f);
  EXPECT_EQ(app.surfSnapSpacing(), 0.1f);
  EXPECT_FALSE(app.rotateSnap());
  EXPECT_EQ(app.snapAngle(), 15.0f);
  EXPECT_EQ(proj.gridSpacing(), 1.0f);
}

// Runs the same tool as the started editor provides it, reached through the registry along with
// its pages.
class GridSnapInTheEditor : public CoreTest::Editor {};

TEST_F(GridSnapInTheEditor, TheToolSnapsByTheProjectsSpacingAndTheUsersMoveSnap) {
  JEditor::PluginManager& plugins = *front_.pluginManager();
  auto* snap = dynamic_cast<GridSnap*>(plugins.tool(QString::fromUtf8(GridSnap::kToolKey)).get());
  ASSERT_NE(snap, nullptr);
  auto* app = dynamic_cast<JEditor::PrefsPageBuilder*>(
      plugins.findBuilder(QString::fromUtf8(JEditor::TypeKey::kAppPrefsPage), QStringLiteral("Core/Grid and Snap")));
  ASSERT_NE(app, nullptr);
  ASSERT_NE(plugins.findBuilder(QString::fromUtf8(JEditor::TypeKey::kProjPrefsPage), QStringLiteral("Core/Grid and Snap")),
            nullptr);
  // The user's setting is read into the page directly, while the project's spacing goes through
  // the preferences manager; the tool has to bring the two together.
  const Utils::Ref<JEditor::PropertyBag> user = JEditor::PropertyBag::create();
  user->setString("MoveSnap", "1");
  app->read(user);
  const Utils::Ref<JEditor::PropertyBag> project = JEditor::PropertyBag::create();
  project->setString("GridSpacing", "0.5");
  front_.prefsManager()->setPageData(QStringLiteral("Core/Grid and Snap"), project);
  Maths::Vec3f target(0.7f, 1.3f, 2.2f);
  snap->snapPosition(target, GridSnap::kYZ);
  // The x axis is not part of kYZ and stays. At spacing 0.5, 1.3 is 2.6 steps and becomes 3 steps
  // or 1.5, and 2.2 is 4.4 steps and becomes 4 steps or 2.
  EXPECT_EQ(target.x, 0.7f);
  EXPECT_EQ(target.y, 1.5f);
  EXPECT_EQ(target.z, 2.0f);
}

TEST_F(GridSnapInTheEditor, ThePreferencesDialogShowsTheApplicationPageAndItsPresetsApply) {
  // The answer runs while showPrefs has the dialog open; accepting it is what applies the page.
  prompter_.answerForm([](QDialog& dialog) {
    QWidget* page = dialog.findChild<QWidget*>(QStringLiteral("GridSnapAppPrefWidget"));
    EXPECT_NE(page, nullptr);
    // A fatal assertion cannot be used in a function that returns a value, so a missing page is
    // recorded as a failure and the dialog rejected before the pointer is used.
    if (!page) return int(QDialog::Rejected);
    EXPECT_EQ(page->findChild<QLineEdit*>(QStringLiteral("edtSnapAngle_"))->text(), QStringLiteral("15"));
    page->findChild<QPushButton*>(QStringLiteral("btnHighAngle_"))->click();
    page->findChild<QCheckBox*>(QStringLiteral("chkRotateSnap_"))->setChecked(true);
    return int(QDialog::Accepted);
  });
  front_.prefsManager()->showPrefs(false, "Core/Grid and Snap");
  auto* snap = dynamic_cast<GridSnap*>(front_.pluginManager()->tool(QString::fromUtf8(GridSnap::kToolKey)).get());
  ASSERT_NE(snap, nullptr);
  // 0.3 radians is about 17.2 degrees, which snaps to 22.5 with the stepped angle but would go to
  // 15 with the default, so the result shows that both edits on the page took effect.
  EXPECT_NEAR(snap->snapAngle(0.3f), 22.5f * kDegree, 1e-5f);
}

}  // namespace
