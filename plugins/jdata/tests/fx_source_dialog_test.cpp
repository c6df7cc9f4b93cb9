// The cuboid fx source's dialog over the sample database with the fx fixture: its tabs and fields; the
// sequence chosen again writing nothing, another one announced as a change of the source and of its
// children, the null entry refused; gravity written only beyond 0.001 and then the instance boxes recomputed,
// the rate never recomputing them; one component of a vector typed changing only that component, once
// however the field is left; distributions and flags changing no box; text that is no number refused naming
// the field with the stored text shown again; opening and re-reading writing nothing; a read-only dialog's
// editors disabled.
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>

#include "environment_dialog_support.h"
#include "fx_cuboid/fxsc_builder.h"
#include "fx_dialog_support.h"
#include "instance_dialog_support.h"
#include "jejwidgets/class_combo.h"
#include "jewidgets/float_scaled_slider.h"
#include "jewidgets/focus_line_edit.h"
#include "jewidgets/fx_dist_combo.h"
#include "jewidgets/vec3f_picker.h"

namespace JDataTest {
namespace {

// Edits a cuboid source through the two pages of its own, one for the sequence, rate and gravity
// and one for the location and velocity fields. SetUp opens the dialog on spray() and keeps both
// pages, in which the accessors find editors by object name. An edit is followed in up to three
// places: the value in spray(), the signal of the page, and the box resets of jet() counted among
// the tool's signals. The box resets separate edits that change the extent from those that do not.
// Tests that expect no write compare a snapshot and the undo count.
class FxSourceDialog : public FxDialogTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(FxDialogTest::SetUp());
    // A skipped base SetUp comes back here like a successful one, so the scene and the dialog must
    // not be opened after it.
    if (IsSkipped()) return;
    ASSERT_TRUE(openFxScene());
    dialog_ = open(spray());
    ASSERT_NE(dialog_, nullptr);
    common_ = page<QWidget>(*dialog_, "FXSCommonPPImpl");
    cuboid_ = page<QWidget>(*dialog_, "FXSCuboidPPImpl");
    ASSERT_TRUE(common_ && cuboid_);
  }

  ClassCombo& sequences() { return *widget<ClassCombo>(*common_, "comboFXCS_"); }
  FloatScaledSlider& rate() { return *widget<FloatScaledSlider>(*common_, "fssGenRate_"); }
  // Looks in two steps, because the axis sliders are children of the gravity picker: first
  // "gravity_" on the page, then for example "fssY_" inside it.
  FloatScaledSlider& gravityAxis(const char* slider) {
    return *widget<Vec3fPicker>(*common_, "gravity_")->findChild<FloatScaledSlider*>(QString::fromUtf8(slider));
  }
  FocusLineEdit& edit(const char* name) { return *widget<FocusLineEdit>(*cuboid_, name); }
  FXDistCombo& distribution(const char* name) { return *widget<FXDistCombo>(*cuboid_, name); }
  QCheckBox& check(const char* name) { return *widget<QCheckBox>(*cuboid_, name); }

  // The re-reading test replaces this pointer alone. A test that reopens the dialog and then wants
  // the accessors must look up common_ and cuboid_ again.
  JEditor::JPropsDlg* dialog_ = nullptr;
  QWidget* common_ = nullptr;
  QWidget* cuboid_ = nullptr;
};

TEST_F(FxSourceDialog, HasTheGeometryTabsThenFxSourceAndCuboidAndShowsTheStoredValues) {
  EXPECT_EQ(dialog_->objectName(), "FXSCPropDlg");
  EXPECT_EQ(dialog_->windowTitle(), "FxSourceCuboid spray - properties");
  EXPECT_EQ(tabLabels(*dialog_), (QStringList{"Object", "Capabilities", "Instances", "Box", "FxSource", "Cuboid"}));
  EXPECT_EQ(shownObject(sequences()), "burst");
  EXPECT_EQ(sequences().title(), "FxClassSequence");
  EXPECT_EQ(shownValue(rate()), "20");
  QStringList texts;
  // Seven fields in a fixed order: the location range 1, 2, 3, the velocity centre 0, 4, 0 and the
  // x of the velocity range. Differing numbers would reveal swapped axes.
  for (const char* name : {"edtLocRangeX_", "edtLocRangeY_", "edtLocRangeZ_", "edtVelCenX_", "edtVelCenY_",
                           "edtVelCenZ_", "edtVelRangeX_"}) {
    texts.append(edit(name).text());
  }
  EXPECT_EQ(texts, (QStringList{"1", "2", "3", "0", "4", "0", "0"}));
  EXPECT_EQ(distribution("comboLRDistX_").currentText(), "uniform");
  EXPECT_FALSE(check("chkWorldVelocity_").isChecked());
}

TEST_F(FxSourceDialog, TheSequenceChosenAgainWritesNothingAnotherIsAChangeOfTheSourceAndItsChildrenNullIsRefused) {
  const J::FxClassSequence drift = J::FxClassSequence::create("drift", database_);
  ASSERT_TRUE(drift.valid());
  // The sequence was created directly in the database, so the tool is told of it here before the
  // chooser is asked for it.
  tool()->onObjectLifetime(drift, true);
  Announcements announced(*common_);

  pick(sequences(), "burst");
  EXPECT_EQ(announced.heard, QStringList());
  // The stored reference changes from burst to drift, which is announced once as "object" and once
  // as "children".
  pick(sequences(), "drift");
  EXPECT_TRUE(spray().fxClassSequence() == drift);
  EXPECT_EQ(announced.heard, (QStringList{"object", "children"}));

  announced.heard.clear();
  pick(sequences(), "<null>");
  EXPECT_EQ(lastMessage(), "Invalid choice / You may not set this object to <null>  as its parent does not support "
                           "it. Please reselect.");
  EXPECT_TRUE(spray().fxClassSequence() == drift);
  // After the refusal the chooser shows drift, the sequence stored now, and not burst, with which
  // the dialog was opened.
  EXPECT_EQ(shownObject(sequences()), "drift");
  EXPECT_EQ(announced.heard, QStringList());
}

TEST_F(FxSourceDialog, GravityIsWrittenBeyondTheToleranceAndRecomputesTheBoxesTheRateNever) {
  QSignalSpy toolChanges(tool(), &JEditor::JData::objectChanged);
  // The signal is named as text because common_ is held as a QWidget, a type without an
  // objectChanged member to point to. The text must match the declared signature, as it is looked
  // up at run time.
  QSignalSpy announced(common_, SIGNAL(objectChanged(J::Object)));

  typeValue(gravityAxis("fssY_"), "0.0005");
  EXPECT_EQ(spray().gravity().y, 0.0f) << "within 0.001";
  EXPECT_EQ(announced.count(), 0);

  // The y axis goes from 0 to -9.5 while x and z stay 0: one write, one announcement and one box
  // reset for jet().
  typeValue(gravityAxis("fssY_"), "-9.5");
  EXPECT_EQ(componentsOf(spray().gravity()), (std::vector<float>{0.0f, -9.5f, 0.0f}));
  EXPECT_EQ(announced.count(), 1);
  EXPECT_EQ(boxResets(toolChanges, jet()), 1);

  // Cleared so that the last check counts resets from the rate alone. The page's spy is not
  // cleared, so its 2 is one for gravity and one for the rate of 35.
  toolChanges.clear();
  typeValue(rate(), "20.0005");
  EXPECT_EQ(spray().generationRate(), 20.0f) << "within 0.001";
  typeValue(rate(), "35");
  EXPECT_EQ(spray().generationRate(), 35.0f);
  EXPECT_EQ(announced.count(), 2);
  EXPECT_EQ(boxResets(toolChanges, jet()), 0) << "a rate changes no extent";
}

TEST_F(FxSourceDialog, AComponentTypedChangesOnlyItsAxisOnceAndRecomputesTheBoxes) {
  QSignalSpy toolChanges(tool(), &JEditor::JData::objectChanged);
  QSignalSpy announced(cuboid_, SIGNAL(objectChanged(J::Object)));
  // The stored range 1, 2, 3 becomes 1, 5, 3: the two axes not typed keep their values.
  typeAndLeave(edit("edtLocRangeY_"), "5");
  EXPECT_EQ(componentsOf(spray().locationRange()), (std::vector<float>{1.0f, 5.0f, 3.0f}));
  EXPECT_EQ(announced.count(), 1);
  EXPECT_EQ(boxResets(toolChanges, jet()), 1);

  // Return, then leaving the field: the value is taken once.
  announced.clear();
  toolChanges.clear();
  // The keys are sent one by one here because the test needs Return and then Tab on the same
  // field, two events that could each take the value.
  FocusLineEdit& rangeY = edit("edtVelRangeY_");
  rangeY.setFocus(Qt::OtherFocusReason);
  // With the old text selected, the typed "0.25" replaces the stored "0" and is not inserted into
  // it.
  rangeY.selectAll();
  QTest::keyClicks(&rangeY, "0.25");
  QTest::keyClick(&rangeY, Qt::Key_Return);
  QTest::keyClick(&rangeY, Qt::Key_Tab);
  QApplication::processEvents();
  EXPECT_EQ(componentsOf(spray().velocityRange()), (std::vector<float>{0.0f, 0.25f, 0.0f}));
  EXPECT_EQ(announced.count(), 1);
  EXPECT_EQ(boxResets(toolChanges, jet()), 1);

  // Within 0.001 of the stored value: nothing, and the text stays as typed.
  announced.clear();
  // The stored 1 and the typed 1.0005 differ by 0.0005, so the source keeps 1 and the field is not
  // rewritten from it.
  typeAndLeave(edit("edtLocRangeX_"), "1.0005");
  EXPECT_EQ(spray().locationRange().x, 1.0f);
  EXPECT_EQ(edit("edtLocRangeX_").text(), "1.0005");
  EXPECT_EQ(announced.count(), 0);
}

TEST_F(FxSourceDialog, DistributionsAndFlagsAreWrittenWithoutRecomputingTheBoxes) {
  QSignalSpy toolChanges(tool(), &JEditor::JData::objectChanged);
  QSignalSpy announced(cuboid_, SIGNAL(objectChanged(J::Object)));
  pick(distribution("comboLRDistY_"), "gaussian");
  pick(distribution("comboVelDistZ_"), "gaussian");
  check("chkWorldVelocity_").click();
  check("chkAddEmitterVel_").click();
  // The index is the axis, 0 for x to 2 for z. The y chooser changed index 1, and index 0 is still
  // uniform.
  EXPECT_EQ(spray().locationDist(0), J::FxClass::kUniform);
  EXPECT_EQ(spray().locationDist(1), J::FxClass::kGaussian);
  EXPECT_EQ(spray().velocityDist(2), J::FxClass::kGaussian);
  EXPECT_TRUE(spray().worldVelocity());
  EXPECT_TRUE(spray().addEmitterVelocity());
  // Two distributions and two flags make four writes with one announcement each. Choosing the
  // stored distribution again leaves the count at 4.
  EXPECT_EQ(announced.count(), 4);
  pick(distribution("comboLRDistY_"), "gaussian");
  EXPECT_EQ(announced.count(), 4) << "the stored distribution again";
  EXPECT_EQ(boxResets(toolChanges, jet()), 0);
}

TEST_F(FxSourceDialog, TextThatIsNoNumberIsRefusedNamingTheFieldAndTheStoredTextComesBack) {
  const Utils::Ref<JEditor::JObjectData> before = snapshotOf(spray());
  QSignalSpy announced(cuboid_, SIGNAL(objectChanged(J::Object)));
  const int steps = history().undoCount();
  // Each case names the editor, the text typed, the field name expected in the message and the
  // text that must come back. The message names the vector without its axis, so "edtVelCenY_"
  // gives "Velocity". A lone "-" may begin a number but is not one.
  const struct {
    const char* edit;
    const char* typed;
    const char* field;
    const char* stored;
  } cases[] = {{"edtVelCenY_", "", "Velocity", "4"},
               {"edtVelRangeX_", "-", "Velocity Range", "0"},
               {"edtLocRangeZ_", "", "Location Range", "3"}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.edit);
    typeAndLeave(edit(test.edit), test.typed);
    EXPECT_EQ(lastMessage(), QStringLiteral("Bad value for J item / You have entered an invalid value for %1 please "
                                            "reenter")
                                 .arg(test.field));
    EXPECT_EQ(edit(test.edit).text(), test.stored);
  }
  // Leaving the dialog comes before the final checks, so a refused text written at that point
  // would still be noticed.
  deactivate();
  EXPECT_EQ(announced.count(), 0);
  EXPECT_TRUE(sameSnapshot(*before, spray()));
  EXPECT_EQ(history().undoCount(), steps);
}

TEST_F(FxSourceDialog, OpeningAndReReadingWriteNothingAlsoForAGravityBeyondThePickersLimits) {
  dialog_->close();
  settle();
  // These values are stored while no dialog is open. A page that wrote back what its editors can
  // show, for example a clamped gravity, would change the snapshot taken below.
  ASSERT_EQ(spray().setGravity(Maths::Vec3f(0.0f, -20000.0f, 0.0f)), 0u);
  ASSERT_EQ(spray().setGenerationRate(9000.0f), 0u);
  ASSERT_EQ(spray().setLocationDist(2, J::FxClass::kGaussian), 0u);
  ASSERT_EQ(spray().setWorldVelocity(true), 0u);
  const Utils::Ref<JEditor::JObjectData> before = snapshotOf(spray());
  const int steps = history().undoCount();
  dialog_ = open(spray());
  ASSERT_NE(dialog_, nullptr);
  QSignalSpy announced(dialog_, &JEditor::JPropsDlg::objectChanged);
  activate(*dialog_);
  // Reading again with the dialog active refills the editors, and setting an editor from code must
  // not count as an edit.
  tool()->onObjectChanged(spray());
  deactivate();
  EXPECT_TRUE(sameSnapshot(*before, spray()));
  EXPECT_EQ(announced.count(), 0);
  EXPECT_EQ(history().undoCount(), steps);
}

TEST_F(FxSourceDialog, AReadOnlyDialogDisablesEveryEditorAndStillShowsTheValues) {
  std::unique_ptr<JEditor::JPropsDlg> readOnly(
      JEditor::FXSCBuilder::instance().createPropertiesDialog(spray(), nullptr, false, true));
  ASSERT_NE(readOnly, nullptr);
  QWidget* common = page<QWidget>(*readOnly, "FXSCommonPPImpl");
  QWidget* cuboid = page<QWidget>(*readOnly, "FXSCuboidPPImpl");
  ASSERT_TRUE(common && cuboid);
  EXPECT_FALSE(comboOf(*widget<ClassCombo>(*common, "comboFXCS_")).isEnabled());
  // The sliders are checked one by one, as a picker could disable some of its axes and not others.
  for (const char* axis : {"fssX_", "fssY_", "fssZ_"}) {
    EXPECT_FALSE(widget<Vec3fPicker>(*common, "gravity_")->findChild<QWidget*>(axis)->isEnabled()) << axis;
  }
  EXPECT_FALSE(widget<QWidget>(*common, "fssGenRate_")->isEnabled());
  int editors = 0;
  for (QWidget* editor : cuboid->findChildren<QWidget*>()) {
    // The search returns labels and inner widgets too; the casts keep the text fields,
    // distribution choosers and check boxes.
    if (!qobject_cast<FocusLineEdit*>(editor) && !qobject_cast<FXDistCombo*>(editor) &&
        !qobject_cast<QCheckBox*>(editor)) {
      continue;
    }
    ++editors;
    EXPECT_FALSE(editor->isEnabled()) << editor->objectName();
  }
  // Three vectors of three fields, two sets of three distributions and two flags give 9 + 6 + 2 =
  // 17. Without the count the loop would pass even if it found no editor, and an editor added to
  // the page means changing this number.
  EXPECT_EQ(editors, 17);
  EXPECT_EQ(widget<FocusLineEdit>(*cuboid, "edtVelCenY_")->text(), "4");
}

}  // namespace
}  // namespace JDataTest
