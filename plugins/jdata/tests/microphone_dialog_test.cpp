// The microphone dialog over the sample database: the instance tabs and its own; the group chooser offered
// for a stored microphone only; "Head" storing 1 and "Simple" 0, the current type chosen again writing
// nothing; a level below silence shown as silence; the effect override announcing the children too, type
// and volume only the microphone; opening on a level between the slider's positions or on an internal
// override writing nothing; only a change of the microphone itself re-reading it; and a read-only dialog's
// widgets disabled.
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSlider>

#include <cmath>
#include <memory>

#include "audio_dialog_support.h"
#include "instance_dialog_support.h"
#include "jejwidgets/class_combo.h"
#include "jserver/audio_effect.h"
#include "jserver/sound_instance.h"

namespace JDataTest {
namespace {

// The microphone page's widgets, found by their names.
struct MicrophonePage {
  // Binds references to the widgets at once, so each name must exist on the page; a missing one
  // would be a null dereference and not a failed check. The struct must not be used after its
  // dialog is gone.
  explicit MicrophonePage(QWidget& page)
      : types(*page.findChild<QComboBox*>("comboType_")),
        volume(*page.findChild<QSlider*>("sliderVolume_")),
        volumeText(*page.findChild<QLabel*>("lblVolume_")),
        effects(*page.findChild<ClassCombo*>("comboEffect_")) {}

  QComboBox& types;
  QSlider& volume;
  QLabel& volumeText;
  // A composite widget: its entries and enabled state are reached through the inner combo box,
  // which comboOf returns.
  ClassCombo& effects;
};

// Gives each test a stored microphone with a known type and level and one stored effect. open()
// shows the dialog and starts the recorder that heard() and forget() work on.
class MicrophoneDialog : public AudioDialogTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(AudioDialogTest::SetUp());
    if (IsSkipped()) return;
    database_ = openSample();
    ASSERT_TRUE(database_.valid());
    ear_ = J::Microphone::create("ear", group("viewpoint"), database_);
    echo_ = J::AudioEffect::create("echo", database_);
    ASSERT_TRUE(ear_.valid() && echo_.valid());
    // The starting type and level are set explicitly, because the tests count on "Simple" being
    // current when the dialog opens. These setters return zero on success.
    ASSERT_EQ(ear_.setInputType(J::Microphone::kSimple), 0u);
    ASSERT_EQ(ear_.setVolume(-6.0f), 0u);
  }

  // The microphone's dialog as the tool opens it, and its page, whose announcements are recorded.
  std::unique_ptr<MicrophonePage> open(const J::Microphone& microphone, bool readOnly = false) {
    // The cast gives null when there is no dialog or one of another class, and the lines below
    // cope with that, so a test fails at its own null check.
    dialog_ = qobject_cast<JEditor::JPropsDlg*>(
        tool()->showProperties(J::Microphone::classType(), microphone, nullptr, readOnly, false));
    EXPECT_NE(dialog_, nullptr);
    QWidget* found = dialog_ ? page<QWidget>(*dialog_, "MicrophonePPImpl") : nullptr;
    EXPECT_NE(found, nullptr);
    if (!found) return nullptr;
    // The recorder is attached once the dialog is already open, so it hears nothing of the opening
    // itself. It also replaces the recorder of a dialog opened earlier, so heard() speaks for the
    // latest one only.
    announced_ = std::make_unique<Announcements>(*found);
    return std::make_unique<MicrophonePage>(*found);
  }
  QStringList heard() const { return announced_ ? announced_->heard : QStringList(); }
  void forget() {
    if (announced_) announced_->heard.clear();
  }
  // Works on the dialog opened last, so open() must have succeeded before.
  ClassCombo& groupChooser() {
    return *page<QWidget>(*dialog_, "InstanceHierPPImpl")->findChild<ClassCombo*>("comboGroup_");
  }

  J::Database database_;
  J::Microphone ear_;
  J::AudioEffect echo_;
  JEditor::JPropsDlg* dialog_ = nullptr;
  std::unique_ptr<Announcements> announced_;
};

TEST_F(MicrophoneDialog, IsTheInstanceTabsAndTheMicrophoneTabWithTheGroupOfferedForAStoredMicrophoneOnly) {
  ASSERT_NE(open(ear_), nullptr);
  EXPECT_EQ(dialog_->objectName(), "MicrophonePropDlg");
  EXPECT_EQ(dialog_->windowTitle(), "Microphone ear - properties");
  EXPECT_EQ(tabLabels(*dialog_), (QStringList{"Object", "Scene Graph", "Capabilities", "Box", "Microphone"}));
  EXPECT_TRUE(comboOf(groupChooser()).isEnabled());

  // This microphone has no name and lives in the transient database, although its group is a
  // stored one; the microphone's own storage decides whether the chooser is offered.
  const J::Microphone loose = J::Microphone::create(nullptr, group("viewpoint"), J::Database::transient());
  ASSERT_TRUE(loose.valid());
  ASSERT_NE(open(loose), nullptr);
  EXPECT_FALSE(comboOf(groupChooser()).isEnabled()) << "a microphone that is not stored stays in its group";
}

TEST_F(MicrophoneDialog, HeadStoresOneSimpleZeroAndTheCurrentTypeWritesNothing) {
  const std::unique_ptr<MicrophonePage> page = open(ear_);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(entries(page->types), (QStringList{"Simple", "Head"}));
  EXPECT_EQ(page->types.currentText(), "Simple");
  // Each type is chosen twice in a row: the first choice changes the stored value and is
  // announced, the second finds it already current and must stay silent.
  const struct {
    const char* chosen;
    J::Microphone::InputType stored;
    bool written;
  } steps[] = {{"Head", J::Microphone::kHead, true},
               {"Head", J::Microphone::kHead, false},
               {"Simple", J::Microphone::kSimple, true},
               {"Simple", J::Microphone::kSimple, false}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.chosen);
    // Emptied before each pick, so the list holds only what this step announced.
    forget();
    pick(page->types, step.chosen);
    EXPECT_EQ(ear_.inputType(), step.stored);
    EXPECT_EQ(heard(), step.written ? QStringList{"object"} : QStringList());
  }
}

TEST_F(MicrophoneDialog, TheOverrideAnnouncesTheChildrenAfterTheObjectTypeAndVolumeOnlyTheObject) {
  const std::unique_ptr<MicrophonePage> page = open(ear_);
  ASSERT_NE(page, nullptr);
  pick(page->effects, "echo");
  EXPECT_EQ(ear_.effectOverride(), echo_);
  // The order counts: the microphone is announced before its children.
  EXPECT_EQ(heard(), (QStringList{"object", "children"}));
  forget();
  // The "<null>" entry clears the override, and clearing is announced in the same way as setting.
  pick(page->effects, "<null>");
  EXPECT_FALSE(ear_.effectOverride().valid());
  EXPECT_EQ(heard(), (QStringList{"object", "children"}));
  forget();
  page->volume.setValue(50);
  // The slider counts in hundredths and the level is 25 times the natural logarithm of that share:
  // position 50 gives 25 × ln 0.5 = -17.3287, shown as -17.33 dB.
  EXPECT_FLOAT_EQ(ear_.volume(), 25.0f * std::log(0.5f));
  EXPECT_EQ(page->volumeText.text(), "-17.33 dB");
  EXPECT_EQ(heard(), QStringList{"object"});
}

TEST_F(MicrophoneDialog, OpeningOnALevelBetweenPositionsBelowSilenceOrOnAnInternalOverrideWritesNothing) {
  const J::AudioEffect internal = J::AudioEffect::create("__internal echo", database_);
  ASSERT_TRUE(internal.valid());
  // Each row holds a state the widgets cannot represent exactly. A level of -7.3 lies between
  // slider positions 74 (about -7.53) and 75 (about -7.19), so writing the slider's position back
  // would alter the stored value.
  const struct {
    const char* what;
    float volume;
    J::AudioEffect effect;
    const char* label;
    const char* chosen;
  } cases[] = {
      {"a level between positions", -7.3f, echo_, "-7.30 dB", "echo"},
      {"a level below silence", -1500.0f, echo_, "-999.00 dB", "echo"},
      {"an internal override", -6.0f, internal, "-6.00 dB", "<null>"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    ASSERT_EQ(ear_.setVolume(test.volume), 0u);
    ASSERT_EQ(ear_.setEffectOverride(test.effect), 0u);
    // The snapshot and the undo count are taken before opening, because the recorder starts too
    // late to notice a write made while the dialog opens.
    const Utils::Ref<JEditor::JObjectData> before = snapshotOf(ear_);
    const int steps = history().undoCount();
    const std::unique_ptr<MicrophonePage> page = open(ear_);
    ASSERT_NE(page, nullptr);
    // Activation, a change notice for the microphone and deactivation take the dialog through its
    // usual refreshes, none of which may write back what the widgets show.
    activate(*dialog_);
    tool()->onObjectChanged(ear_);
    deactivate();
    EXPECT_TRUE(sameSnapshot(*before, ear_));
    EXPECT_EQ(ear_.effectOverride(), test.effect);
    EXPECT_EQ(history().undoCount(), steps);
    EXPECT_EQ(heard(), QStringList());
    // The label is limited while the value is not: -1500 reads -999.00 dB, yet the snapshot check
    // above demands that -1500 is still stored.
    EXPECT_EQ(page->volumeText.text(), test.label) << "the stored level";
    EXPECT_EQ(comboOf(page->effects).currentText(), test.chosen);
    // Each case closes its dialog before the next one changes the microphone and opens another;
    // the page's references must not be used after this.
    dialog_->close();
    settle();
  }
}

TEST_F(MicrophoneDialog, OnlyAChangeOfTheMicrophoneItselfReReadsIt) {
  const std::unique_ptr<MicrophonePage> page = open(ear_);
  ASSERT_NE(page, nullptr);
  // Set directly on the microphone without a notice, so the dialog still shows "Simple". That
  // stale text is the probe: it turns to "Head" as soon as the dialog reads again.
  ASSERT_EQ(ear_.setInputType(J::Microphone::kHead), 0u);
  const J::Microphone other = J::Microphone::create("other ear", group("viewpoint"), database_);
  // The microphone's own group, another microphone in that group and an unrelated effect: close
  // relatives of the shown object, whose changes must still not cause a reading.
  for (const J::Object& changed : {J::Object(group("viewpoint")), J::Object(other), J::Object(echo_)}) {
    tool()->onObjectChanged(changed);
    EXPECT_EQ(page->types.currentText(), "Simple") << nameOf(changed);
  }
  tool()->onObjectChanged(ear_);
  EXPECT_EQ(page->types.currentText(), "Head");
}

TEST_F(MicrophoneDialog, AReadOnlyDialogDisablesTheTypeTheVolumeAndTheOverride) {
  const std::unique_ptr<MicrophonePage> page = open(ear_, true);
  ASSERT_NE(page, nullptr);
  // The dialog's own flag is checked first, so that a failure below points to the page and not to
  // the way the dialog was opened.
  ASSERT_TRUE(dialog_->readOnly());
  EXPECT_FALSE(page->types.isEnabled());
  EXPECT_FALSE(page->volume.isEnabled());
  EXPECT_FALSE(comboOf(page->effects).isEnabled());
}

}  // namespace
}  // namespace JDataTest
