// The sound dialogs' road through the editor, offscreen, over the sample database with the sound fixture that
// the data shell imported: in the sound's dialog a range typed, "BELL" added and the selected "BOOP" removed;
// in its instance's dialog the volume slider set half way and the effect "echo" picked. Each dialog's
// activation is one undo step. After Save All the data shell's export differs from the one before only in the
// sound and its instance, by exactly those changes; undone and saved again, it is as before.
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QTreeWidget>

#include "instance_dialog_support.h"
#include "jejwidgets/class_combo.h"
#include "jewidgets/float_scaled_slider.h"
#include "road_scene.h"
#include "sound_dialog_support.h"

namespace JDataTest {
namespace {

class SoundDialogRoad : public SoundDialogScene {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SoundDialogScene::SetUp());
    if (IsSkipped()) return;
    ASSERT_TRUE(startFixedStepRunTime());
    ASSERT_TRUE(openSoundScene());
    before_ = exported("before.jml");
    ASSERT_FALSE(before_.isEmpty());
  }

  QStringList exported(const char* name) {
    const JkitTesting::CommandOutcome run =
        runJds(folder_.path(), std::string("r sample.j -c 'exportXML ") + name + "'");
    EXPECT_EQ(run.status, 0) << run.output;
    return elementsOf(bytesOf(path(name)));
  }
  // The elements of the export that differ from the one before, by their first lines.
  QStringList changedFrom(const QStringList& after) const {
    QStringList changed;
    EXPECT_EQ(after.size(), before_.size());
    for (int index = 0; index < after.size() && index < before_.size(); ++index) {
      if (after[index] != before_[index]) changed.append(after[index]);
    }
    return changed;
  }

  QStringList before_;
};

TEST_F(SoundDialogRoad, TheSoundsAndItsInstancesEditsAreSavedAsMadeAndUndoneAStepADialog) {
  const int steps = history().undoCount();
  JEditor::JPropsDlg* soundDialog = openFromTree(QStringLiteral("J Data/Reusable assets/Sounds/buzz"));
  ASSERT_NE(soundDialog, nullptr);
  activate(*soundDialog);
  QWidget* sound = page<QWidget>(*soundDialog, "SoundPPImpl");
  typeInto(*widget<FloatScaledSlider>(*sound, "fssMaxDist_"), QStringLiteral("30"));
  prompter_->answerText({QStringLiteral("BELL")});
  click(*widget<QPushButton>(*sound, "btnAdd_"));
  ASSERT_TRUE(selectIndex(*widget<QTreeWidget>(*sound, "listSamples_"), 1));
  click(*widget<QPushButton>(*sound, "btnRemove_"));
  deactivate();
  EXPECT_EQ(history().undoCount(), steps + 1) << "one step for the sound's dialog";

  JEditor::JPropsDlg* instanceDialog = openFromTree(QStringLiteral("J Data/hall/stand/buzzer"));
  ASSERT_NE(instanceDialog, nullptr);
  activate(*instanceDialog);
  QWidget* instance = page<QWidget>(*instanceDialog, "SoundInstancePPImpl");
  widget<QSlider>(*instance, "sliderVolume_")->setValue(50);
  ASSERT_TRUE(choose(*widget<ClassCombo>(*instance, "comboEffect_"), QStringLiteral("echo")));
  deactivate();
  EXPECT_EQ(history().undoCount(), steps + 2) << "one step for the instance's dialog";

  ASSERT_TRUE(files().saveAll());
  const QStringList changed = changedFrom(exported("after.jml"));
  ASSERT_EQ(changed.size(), 2) << changed.join("\n");
  const QString& soundElement = changed.filter("<Sound name=\"buzz\"").value(0);
  EXPECT_TRUE(soundElement.contains("<range>30.000000</range>")) << soundElement;
  EXPECT_TRUE(soundElement.contains("<falloff>2.000000</falloff>")) << soundElement;
  EXPECT_TRUE(soundElement.contains("<name>BEEP</name>")) << soundElement;
  EXPECT_TRUE(soundElement.contains("<name>BELL</name>")) << soundElement;
  EXPECT_FALSE(soundElement.contains("<name>BOOP</name>")) << soundElement;
  const QString& instanceElement = changed.filter("<SoundInstance name=\"buzzer\"").value(0);
  EXPECT_TRUE(instanceElement.contains("<volume>-17.328")) << instanceElement;
  EXPECT_TRUE(instanceElement.contains("<effectOverrideRef>\n      <name>echo</name>")) << instanceElement;

  history().undo();
  history().undo();
  ASSERT_TRUE(files().saveAll());
  EXPECT_EQ(exported("undone.jml"), before_) << "two undo steps take both dialogs' edits back";
}

}  // namespace
}  // namespace JDataTest
