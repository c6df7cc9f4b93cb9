// The sound-instance dialog over the sample database with the sound fixture: its tabs and first load, the
// volume slider's levels and labels (opening on a level between positions writes nothing), the multi-channel
// flag switching the list's selection mode, the effect reaching the tree, the re-read after the sound's own
// dialog changed its samples, and the read-only dialog.
#include <QtTest/QSignalSpy>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QTreeWidget>

#include "instance_dialog_support.h"
#include "jejwidgets/class_combo.h"
#include "jserver/audio_effect.h"
#include "jserver/sound_instance.h"
#include "sound_dialog_support.h"

namespace JDataTest {
namespace {

// The row's path from the tree's root, spelt with the display names. The writable and the
// read-only tests both open the dialog through it.
constexpr char kBuzzerRow[] = "J Data/hall/stand/buzzer";

// The tests get a scene that surely holds the buzzer, and open the dialog themselves through
// openPage(), so a test can change the stored instance before the page first loads it.
class SoundInstanceDialog : public SoundDialogScene {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SoundDialogScene::SetUp());
    // A skip in the base SetUp() leaves only that function and is no fatal failure, so the macro
    // above lets it pass. Without this return the scene would be opened in a skipped test.
    if (IsSkipped()) return;
    ASSERT_TRUE(openSoundScene());
    ASSERT_TRUE(buzzer().valid());
  }

  // Looks the instance up by name on each call, so an expectation reads what the database holds at
  // that moment and not what the page shows.
  static J::SoundInstance buzzer() { return J::SoundInstance::find("buzzer"); }
  // The instance's dialog as the tree row's "Properties" opens it, and its "Sound Instance" page.
  QWidget* openPage() {
    dialog_ = openFromTree(QString::fromUtf8(kBuzzerRow));
    // A dialog that did not open gives a null page too, so one null check on the result covers
    // both steps before dialog_ is used.
    return dialog_ ? page<QWidget>(*dialog_, "SoundInstancePPImpl") : nullptr;
  }

  // Null until openPage() has run.
  JEditor::JPropsDlg* dialog_ = nullptr;
};

TEST_F(SoundInstanceDialog, OpensWithItsTabLastAndItsFirstLoadWritesNothingThoughTheLevelHasNoPosition) {
  QWidget* sheet = openPage();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(dialog_->objectName(), "SoundInstancePropDlg");
  EXPECT_EQ(dialog_->windowTitle(), "SoundInstance buzzer - properties");
  EXPECT_EQ(tabLabels(*dialog_), (QStringList{"Object", "Scene Graph", "Capabilities", "Box", "Sound Instance"}));
  EXPECT_EQ(widget<QSlider>(*sheet, "sliderVolume_")->value(), 77) << "100 e^(0.04 x -6.5), cut";
  EXPECT_EQ(widget<QLabel>(*sheet, "lblVolume_")->text(), "-6.50 dB");
  // Position 77 stands for 25 ln 0.77, about -6.53 dB. A load that let the slider write back would
  // therefore change the stored -6.5, and this comparison would show it.
  EXPECT_EQ(buzzer().volume(), -6.5f) << "the stored level, not the position's";
  QComboBox& modes = *widget<QComboBox>(*sheet, "comboReplayMode_");
  ASSERT_EQ(modes.count(), 3);
  EXPECT_EQ((QStringList{modes.itemText(0), modes.itemText(1), modes.itemText(2)}),
            (QStringList{"Normal", "Looping", "Hit"}));
  EXPECT_EQ(modes.currentText(), "Normal");
  QTreeWidget& samples = *widget<QTreeWidget>(*sheet, "listSamples_");
  EXPECT_EQ(samples.columnCount(), 6);
  EXPECT_EQ(columnTexts(samples, 1), (QStringList{"BEEP", "BOOP"}));
  EXPECT_EQ(columnTexts(samples, 3), (QStringList{"8000", "11025"}));
  EXPECT_EQ(samples.selectionMode(), QAbstractItemView::SingleSelection);
  // Play follows the selection, and the first load selects no row.
  EXPECT_FALSE(widget<QPushButton>(*sheet, "btnPlay_")->isEnabled());
  EXPECT_TRUE(widget<QPushButton>(*sheet, "btnStop_")->isEnabled());
  EXPECT_FALSE(fileMarked());

  // The re-read is started by hand, as if another editor had changed the instance. The spy sits on
  // the dialog, where an edit made by the page would surface.
  QSignalSpy announced(dialog_, &JEditor::JPropsDlg::objectChanged);
  tool()->onObjectChanged(buzzer());
  EXPECT_EQ(announced.count(), 0) << "a re-read writes nothing";
  EXPECT_EQ(buzzer().volume(), -6.5f);
}

// A position p writes 25 ln(p / 100): 50 gives 25 × -0.6931 = -17.3287 and 100 gives 0. The
// logarithm has no value at 0, so that end writes the fixed level -999.
TEST_F(SoundInstanceDialog, SliderPositionsWriteTheirLevelsAndLabels) {
  QWidget* sheet = openPage();
  ASSERT_NE(sheet, nullptr);
  QSlider& slider = *widget<QSlider>(*sheet, "sliderVolume_");
  QLabel& label = *widget<QLabel>(*sheet, "lblVolume_");
  // The signal is named as text because the page is held as a plain QWidget, which does not
  // declare it.
  QSignalSpy changed(sheet, SIGNAL(objectChanged(J::Object)));
  const struct {
    int position;
    float level;
    const char* text;
  } cases[] = {
      {50, -17.328680f, "-17.33 dB"},
      {0, -999.0f, "-999.00 dB"},
      {100, 0.0f, "0.00 dB"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.position);
    slider.setValue(test.position);
    EXPECT_NEAR(buzzer().volume(), test.level, 1e-4);
    EXPECT_EQ(label.text(), test.text);
  }
  // The slider moves from 77 to 50, 0 and 100. Each step is a real change, which QSlider needs to
  // emit valueChanged, so three announcements are due.
  EXPECT_EQ(changed.count(), 3);
  EXPECT_TRUE(fileMarked());
}

TEST_F(SoundInstanceDialog, ALevelWithinAThousandthOfItsPositionsWritesNothingAndKeepsTheLabel) {
  J::SoundInstance instance = buzzer();
  // The level is stored before the page opens, so the first load places the slider. 100 e^(0.04 ×
  // -12.7701) is about 60.001 and is cut to 60; a level slightly below 25 ln 0.6 would land on 59.
  ASSERT_EQ(instance.setVolume(-12.7701f), 0u);
  QWidget* sheet = openPage();
  ASSERT_NE(sheet, nullptr);
  QSlider& slider = *widget<QSlider>(*sheet, "sliderVolume_");
  ASSERT_EQ(slider.value(), 60) << "25 ln 0.6 is -12.7706";
  QSignalSpy changed(sheet, SIGNAL(objectChanged(J::Object)));
  // The slot is invoked directly, since setting the slider to the 60 it already shows would emit
  // nothing. The stored level is about 0.0005 from the position's own, so the slot has to leave it
  // alone.
  ASSERT_TRUE(QMetaObject::invokeMethod(sheet, "onVolumeChanged"));
  EXPECT_EQ(changed.count(), 0);
  EXPECT_EQ(instance.volume(), -12.7701f);
  EXPECT_EQ(widget<QLabel>(*sheet, "lblVolume_")->text(), "-12.77 dB");
}

// The label shows the stored level, not the position's. 3 dB would give position 112 and stops at
// 100, -200 dB gives 0.03 and is cut to 0, and -17 dB gives 50.7 and shows at 50, whose own level
// is -17.33.
TEST_F(SoundInstanceDialog, StoredLevelsOutsideTheSlidersRangeShowAtItsEndsWithTheirOwnLabel) {
  QWidget* sheet = openPage();
  ASSERT_NE(sheet, nullptr);
  QSignalSpy announced(dialog_, &JEditor::JPropsDlg::objectChanged);
  const struct {
    float level;
    int position;
    const char* text;
  } cases[] = {
      {3.0f, 100, "3.00 dB"},
      {-200.0f, 0, "-200.00 dB"},
      {-17.0f, 50, "-17.00 dB"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.level);
    J::SoundInstance instance = buzzer();
    ASSERT_EQ(instance.setVolume(test.level), 0u);
    // The re-read moves the slider in each round. None of these moves may count as an edit, or the
    // level would be replaced by the position's.
    tool()->onObjectChanged(instance);
    EXPECT_EQ(widget<QSlider>(*sheet, "sliderVolume_")->value(), test.position);
    EXPECT_EQ(widget<QLabel>(*sheet, "lblVolume_")->text(), test.text);
    EXPECT_EQ(buzzer().volume(), test.level);
  }
  EXPECT_EQ(announced.count(), 0);
}

// The flag is switched on and off again, with a selection present each time, so both directions
// have something to clear. Play has to go back to disabled along with the selection.
TEST_F(SoundInstanceDialog, MultiChannelSwitchesTheSelectionModeAndClearsTheSelection) {
  QWidget* sheet = openPage();
  ASSERT_NE(sheet, nullptr);
  QTreeWidget& samples = *widget<QTreeWidget>(*sheet, "listSamples_");
  QPushButton& play = *widget<QPushButton>(*sheet, "btnPlay_");
  ASSERT_TRUE(selectIndex(samples, 0));
  EXPECT_TRUE(play.isEnabled());
  widget<QCheckBox>(*sheet, "chkMultiChannel_")->click();
  EXPECT_TRUE(buzzer().multiChannel());
  EXPECT_EQ(samples.selectionMode(), QAbstractItemView::ExtendedSelection);
  EXPECT_TRUE(samples.selectedItems().isEmpty());
  EXPECT_FALSE(play.isEnabled());
  // Under single selection each newly selected row would deselect the one before, so two selected
  // rows prove the mode is really in force.
  for (int row = 0; row < samples.topLevelItemCount(); ++row) samples.topLevelItem(row)->setSelected(true);
  EXPECT_EQ(samples.selectedItems().size(), 2) << "several rows at once";
  EXPECT_TRUE(play.isEnabled());
  widget<QCheckBox>(*sheet, "chkMultiChannel_")->click();
  EXPECT_FALSE(buzzer().multiChannel());
  EXPECT_EQ(samples.selectionMode(), QAbstractItemView::SingleSelection);
  EXPECT_TRUE(samples.selectedItems().isEmpty());
  EXPECT_FALSE(play.isEnabled());
}

TEST_F(SoundInstanceDialog, TheEffectIsSetAndThePageTellsTheTreeThroughTheDialog) {
  QWidget* sheet = openPage();
  ASSERT_NE(sheet, nullptr);
  auto& effect = *widget<ClassCombo>(*sheet, "comboEffect_");
  // The spy is on the dialog and not on the page, so the count also proves that the page's signal
  // is passed on.
  QSignalSpy children(dialog_, &JEditor::JPropsDlg::childrenChanged);
  ASSERT_TRUE(choose(effect, QStringLiteral("echo")));
  EXPECT_TRUE(buzzer().effectOverride() == J::AudioEffect::find("echo"));
  EXPECT_EQ(children.count(), 1);
  ASSERT_TRUE(choose(effect, QStringLiteral("<null>")));
  EXPECT_FALSE(buzzer().effectOverride().valid());
  EXPECT_EQ(children.count(), 2);
}

// Both dialogs stay open at once. The edits are made in the sound's dialog, and the instance's
// page has to follow without being touched.
TEST_F(SoundInstanceDialog, TheListReReadsAfterTheSoundsOwnDialogChangedItsSamples) {
  QWidget* sheet = openPage();
  ASSERT_NE(sheet, nullptr);
  QTreeWidget& samples = *widget<QTreeWidget>(*sheet, "listSamples_");
  JEditor::JPropsDlg* soundDialog = openFromTree(QStringLiteral("J Data/Reusable assets/Sounds/buzz"));
  ASSERT_NE(soundDialog, nullptr);
  QWidget* soundPage = page<QWidget>(*soundDialog, "SoundPPImpl");
  // The clip's name has to be queued before the click, because the button's handler asks for it
  // while click() is still running.
  prompter_->answerText({QStringLiteral("BELL")});
  click(*widget<QPushButton>(*soundPage, "btnAdd_"));
  EXPECT_EQ(columnTexts(samples, 1), (QStringList{"BEEP", "BOOP", "BELL"}));
  QTreeWidget& soundSamples = *widget<QTreeWidget>(*soundPage, "listSamples_");
  ASSERT_TRUE(selectIndex(soundSamples, 0));
  click(*widget<QPushButton>(*soundPage, "btnRemove_"));
  // With BEEP gone, BOOP and BELL move up from 2 and 3 to 1 and 2, so the numbers are counted anew
  // and do not stick to the clips.
  EXPECT_EQ(columnTexts(samples, 0), (QStringList{"1", "2"})) << "the rows keep the sound's positions";
}

using ReadOnlySoundInstanceDialog = SoundDialogScene;

// Built on the base scene directly, because SoundInstanceDialog's SetUp() would already have
// opened the scene without the "read" argument.
TEST_F(ReadOnlySoundInstanceDialog, TheEditorsAreDisabledAndPlayAndStopStayUsable) {
  ASSERT_TRUE(openSoundScene("read"));
  JEditor::JPropsDlg* dialog = openFromTree(QString::fromUtf8(kBuzzerRow));
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(dialog->readOnly());
  QWidget* sheet = page<QWidget>(*dialog, "SoundInstancePPImpl");
  ASSERT_NE(sheet, nullptr);
  // The effect editor is a composite widget, so the check goes to the combo box inside it, the
  // part a user operates.
  EXPECT_FALSE(widget<QWidget>(*widget<ClassCombo>(*sheet, "comboEffect_"), "combo_")->isEnabled());
  for (const char* name : {"chkMultiChannel_", "sliderVolume_", "comboReplayMode_"}) {
    EXPECT_FALSE(widget<QWidget>(*sheet, name)->isEnabled()) << name;
  }
  EXPECT_EQ(widget<QComboBox>(*sheet, "comboReplayMode_")->currentText(), "Normal");
  ASSERT_TRUE(selectIndex(*widget<QTreeWidget>(*sheet, "listSamples_"), 1));
  EXPECT_TRUE(widget<QPushButton>(*sheet, "btnPlay_")->isEnabled());
  EXPECT_TRUE(widget<QPushButton>(*sheet, "btnStop_")->isEnabled());
}

}  // namespace
}  // namespace JDataTest
