// The fx instance's and the level-of-detail holder's dialogs over the sample database with the fx fixture.
// The fx instance: its tabs; opening with the override on writing nothing, also read-only; the override's box
// enabling the rate's slider, showing the instance's own rate, and turning the override on and off; the rate
// written beyond the tolerance. The holder ("ladder": the crate at level 0, the cuboid at level 2): its tabs;
// rows for the levels that hold a geometry, "<unnamed>" for a nameless one; the properties button opening the
// chosen level's dialog, also from a read-only dialog; range and time written beyond the tolerance; a range
// typed as 0 refused by the slider, writing nothing and making no undo step.
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

#include "environment_dialog_support.h"
#include "fx_dialog_support.h"
#include "fx_instance/fx_instance_builder.h"
#include "jewidgets/float_scaled_slider.h"
#include "lod_holder/lod_holder_builder.h"

namespace JDataTest {
namespace {

// Drives the two properties dialogs through their widgets and checks what reaches the objects, the
// change signals and the undo history. Both fixtures load the fx scene in SetUp; openPage then
// keeps the dialog in dialog_ and hands back the page, whose widgets the static helpers look up by
// name. Where the undo count is compared, the work on the dialog runs between activate and
// deactivate, and the count is read after deactivate. Read-only dialogs come straight from the
// builders and belong to the test.
class FxInstanceDialog : public FxDialogTest {
 protected:
  void SetUp() override {
    // A skip in the base SetUp ends just that function and is no fatal failure, so it passes this
    // macro; without asking IsSkipped as well, a skipped test would go on to open the scene.
    ASSERT_NO_FATAL_FAILURE(FxDialogTest::SetUp());
    if (IsSkipped()) return;
    ASSERT_TRUE(openFxScene());
  }

  // The instance's dialog as the tool opens it, and its page.
  QWidget* openPage() {
    dialog_ = open(jet());
    return dialog_ ? page<QWidget>(*dialog_, "FXInstancePPImpl") : nullptr;
  }
  static QCheckBox& overrideBox(QWidget& page) { return *widget<QCheckBox>(page, "chkGenRate_"); }
  static FloatScaledSlider& rate(QWidget& page) { return *widget<FloatScaledSlider>(page, "fssGenRate_"); }

  JEditor::JPropsDlg* dialog_ = nullptr;
};

TEST_F(FxInstanceDialog, HasTheInstanceTabsThenFx) {
  ASSERT_NE(openPage(), nullptr);
  EXPECT_EQ(dialog_->objectName(), "FXInstancePropDlg");
  EXPECT_EQ(dialog_->windowTitle(), "FxInstance jet - properties");
  EXPECT_EQ(tabLabels(*dialog_), (QStringList{"Object", "Scene Graph", "Capabilities", "Box", "Fx"}));
}

TEST_F(FxInstanceDialog, OpeningWithTheOverrideOnWritesNothingAlsoReadOnly) {
  // Rate and override are set on the instance itself before the snapshot and the undo count are
  // taken, so a later difference must come from the dialog.
  ASSERT_EQ(jet().setGenerationRate(50.0f), 0u);
  ASSERT_EQ(jet().setOverrideGenRate(true), 0u);
  const Utils::Ref<JEditor::JObjectData> before = snapshotOf(jet());
  const int steps = history().undoCount();
  QWidget* fx = openPage();
  ASSERT_NE(fx, nullptr);
  QSignalSpy announced(dialog_, &JEditor::JPropsDlg::objectChanged);
  activate(*dialog_);
  // Has the open dialog take in the instance again while it is active: filling the box and the
  // slider must not come back as an edit.
  tool()->onObjectChanged(jet());
  deactivate();
  EXPECT_TRUE(overrideBox(*fx).isChecked());
  EXPECT_TRUE(rate(*fx).isEnabled());
  EXPECT_EQ(shownValue(rate(*fx)), "50");
  EXPECT_EQ(announced.count(), 0);
  EXPECT_TRUE(sameSnapshot(*before, jet()));
  EXPECT_EQ(history().undoCount(), steps);

  // Made by the builder, not opened through the tool, so its re-read below is a direct call and
  // the unique_ptr frees it.
  std::unique_ptr<JEditor::JPropsDlg> readOnly(
      JEditor::FXInstanceBuilder::instance().createPropertiesDialog(jet(), nullptr, false, true));
  ASSERT_NE(readOnly, nullptr);
  QWidget* shown = page<QWidget>(*readOnly, "FXInstancePPImpl");
  ASSERT_NE(shown, nullptr);
  QSignalSpy readOnlyAnnounced(readOnly.get(), &JEditor::JPropsDlg::objectChanged);
  readOnly->onObjectChanged(jet());
  EXPECT_TRUE(overrideBox(*shown).isChecked());
  // The box still shows the override as on, but neither it nor the slider can be used, although
  // the same override enables the slider in the writable dialog.
  EXPECT_FALSE(overrideBox(*shown).isEnabled());
  EXPECT_FALSE(rate(*shown).isEnabled());
  EXPECT_EQ(readOnlyAnnounced.count(), 0);
  EXPECT_TRUE(sameSnapshot(*before, jet()));
}

TEST_F(FxInstanceDialog, TheOverridesBoxEnablesTheSliderWithTheInstancesOwnRate) {
  ASSERT_EQ(jet().setGenerationRate(50.0f), 0u);
  QWidget* fx = openPage();
  ASSERT_NE(fx, nullptr);
  EXPECT_FALSE(overrideBox(*fx).isChecked());
  EXPECT_FALSE(rate(*fx).isEnabled()) << "without the override, also in a writable dialog";
  // The string form of the signal is needed because the page is held as a plain QWidget, which
  // does not declare objectChanged.
  QSignalSpy announced(fx, SIGNAL(objectChanged(J::Object)));

  // The override starts off, so three clicks turn it on, off and on again. The odd number matters:
  // the slider must end enabled for the rates typed below.
  const struct {
    bool checked;
    bool enabled;
  } steps[] = {{true, true}, {false, false}, {true, true}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.checked);
    overrideBox(*fx).click();
    EXPECT_EQ(jet().overrideGenRate(), step.checked);
    EXPECT_EQ(rate(*fx).isEnabled(), step.enabled);
    EXPECT_EQ(shownValue(rate(*fx)), "50") << "the instance's own rate";
  }
  EXPECT_EQ(announced.count(), 3);
  EXPECT_EQ(jet().generationRate(), 50.0f);

  // 50.0005 is 0.0005 away from 50, inside the tolerance, so the count stays at the three clicks;
  // 75 is beyond it and makes the fourth announcement.
  typeValue(rate(*fx), "50.0005");
  EXPECT_EQ(announced.count(), 3) << "within 0.001";
  typeValue(rate(*fx), "75");
  EXPECT_EQ(jet().generationRate(), 75.0f);
  EXPECT_EQ(announced.count(), 4);
}

// Opens the holder's dialog in the same way. The read-only test does not call openPage, so dialog_
// stays null there.
class LodDialog : public FxDialogTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(FxDialogTest::SetUp());
    if (IsSkipped()) return;
    ASSERT_TRUE(openFxScene());
  }

  QWidget* openPage() {
    dialog_ = open(ladder());
    return dialog_ ? page<QWidget>(*dialog_, "LodPPImpl") : nullptr;
  }
  static QListWidget& levels(QWidget& page) { return *widget<QListWidget>(page, "listLODs_"); }
  static QPushButton& properties(QWidget& page) { return *widget<QPushButton>(page, "btnGeomProps_"); }
  static FloatScaledSlider& slider(QWidget& page, const char* name) {
    return *widget<FloatScaledSlider>(page, name);
  }
  static QStringList rowsOf(const QListWidget& list) {
    QStringList texts;
    for (int row = 0; row < list.count(); ++row) texts.append(list.item(row)->text());
    return texts;
  }
  // The properties dialog the tool shows for the object, or null.
  static JEditor::JPropsDlg* shownDialogOf(const J::Object& object) {
    // Matched by the object shown, since the click that opens a dialog hands nothing back to the
    // test.
    for (JEditor::JPropsDlg* dialog : openDialogs()) {
      if (dialog->object() == object) return dialog;
    }
    return nullptr;
  }

  JEditor::JPropsDlg* dialog_ = nullptr;
};

TEST_F(LodDialog, ListsTheLevelsThatHoldAGeometryNamelessOnesAsUnnamed) {
  QWidget* lod = openPage();
  ASSERT_NE(lod, nullptr);
  EXPECT_EQ(dialog_->objectName(), "LodPropDlg");
  EXPECT_EQ(tabLabels(*dialog_), (QStringList{"Object", "Capabilities", "Instances", "Box", "LOD Transitions"}));
  // A row's index is not its level: with level 1 left out, the cuboid of level 2 stands in row 1.
  EXPECT_EQ(rowsOf(levels(*lod)), (QStringList{"CRATE", "spray"})) << "level 1 is empty";
  EXPECT_FALSE(levels(*lod).item(0)->icon().isNull());
  EXPECT_EQ(shownValue(slider(*lod, "fssRange_")), "10");
  EXPECT_EQ(shownValue(slider(*lod, "fssTime_")), "0.5");

  // Level 3 stays empty, so the new geometry at level 4 becomes the third row; its empty name is
  // what calls for the placeholder text.
  const J::FxSourceCuboid nameless = J::FxSourceCuboid::create("", J::Database::transient());
  ASSERT_EQ(ladder().addLod(4, nameless), 0u);
  tool()->onObjectChanged(ladder());
  EXPECT_EQ(rowsOf(levels(*lod)), (QStringList{"CRATE", "spray", "<unnamed>"}));
}

TEST_F(LodDialog, ThePropertiesButtonOpensTheChosenLevelsDialogAlsoFromAReadOnlyDialog) {
  std::unique_ptr<JEditor::JPropsDlg> readOnly(
      JEditor::LodHolderBuilder::instance()->createPropertiesDialog(ladder(), nullptr, false, true));
  ASSERT_NE(readOnly, nullptr);
  QWidget* lod = page<QWidget>(*readOnly, "LodPPImpl");
  ASSERT_NE(lod, nullptr);
  EXPECT_FALSE(slider(*lod, "fssRange_").isEnabled());
  EXPECT_FALSE(slider(*lod, "fssTime_").isEnabled());
  EXPECT_TRUE(levels(*lod).isEnabled());
  EXPECT_FALSE(properties(*lod).isEnabled()) << "no row chosen";

  // Row 1 is the cuboid "spray". Choosing a row is what enables the button, even though the
  // sliders of this dialog stay disabled.
  levels(*lod).setCurrentRow(1);
  ASSERT_TRUE(properties(*lod).isEnabled());
  click(properties(*lod));
  JEditor::JPropsDlg* shown = shownDialogOf(spray());
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->objectName(), "FXSCPropDlg");
  EXPECT_FALSE(shown->windowTitle().endsWith(" (read only)")) << "the level's file decides";

  // A re-read drops the chosen row, and the button must go back to disabled with it.
  readOnly->onObjectChanged(ladder());
  EXPECT_FALSE(properties(*lod).isEnabled()) << "no row chosen after a re-read";
}

TEST_F(LodDialog, RangeAndTimeAreWrittenBeyondTheToleranceAndARangeOfNoneIsRefused) {
  QWidget* lod = openPage();
  ASSERT_NE(lod, nullptr);
  activate(*dialog_);
  QSignalSpy announced(lod, SIGNAL(objectChanged(J::Object)));
  // Both typed values are 0.0005 away from the stored 10 and 0.5, so neither is announced; 25 and
  // 2 are then announced once each.
  typeValue(slider(*lod, "fssRange_"), "10.0005");
  typeValue(slider(*lod, "fssTime_"), "0.5005");
  EXPECT_EQ(announced.count(), 0) << "within 0.001";
  typeValue(slider(*lod, "fssRange_"), "25");
  typeValue(slider(*lod, "fssTime_"), "2");
  EXPECT_EQ(ladder().lodRange(), 25.0f);
  EXPECT_EQ(ladder().lodTransitionTime(), 2.0f);
  EXPECT_EQ(announced.count(), 2);
  // Ends the first round of edits before the snapshot and the undo count are taken, so that the
  // refused value is measured by itself.
  deactivate();

  const Utils::Ref<JEditor::JObjectData> before = snapshotOf(ladder());
  const int steps = history().undoCount();
  activate(*dialog_);
  typeValue(slider(*lod, "fssRange_"), "0");
  // The refusal arrives as a message, and the slider goes back to showing the stored 25.
  EXPECT_TRUE(lastMessage().startsWith("Can't set value / Entered value 0 is smaller than min value")) << lastMessage();
  EXPECT_EQ(shownValue(slider(*lod, "fssRange_")), "25");
  deactivate();
  EXPECT_TRUE(sameSnapshot(*before, ladder()));
  EXPECT_EQ(announced.count(), 2);
  EXPECT_EQ(history().undoCount(), steps);
}

}  // namespace
}  // namespace JDataTest
