// The audio-effect dialog over the sample database: its tabs and name; the kinds with their starting
// parameters (the pitch 0 shown and stored, the "Generic" room), "<none>" keeping the parameter, the current
// kind chosen again writing nothing; the reverb list sorted after "<none>" and the stored preset shown, one
// outside the list shown as "<none>" and kept; the pitch written only when its text was changed, exactly as
// typed; an emptied or unreadable pitch refused naming the field; opening and re-reading writing nothing and
// making no undo step; and a read-only dialog's widgets disabled whatever the kind.
#include <QtCore/QLocale>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QComboBox>

#include <functional>
#include <memory>

#include "audio_dialog_support.h"
#include "audio_effect/audio_effect_builder.h"
#include "jewidgets/focus_line_edit.h"
#include "jserver/audio_effect.h"

namespace JDataTest {
namespace {

constexpr unsigned int kPitch = 1;
constexpr unsigned int kReverb = 3;

// Tests write the effect in two ways: through the dialog's widgets, or directly through effect_ to
// prepare a state the dialog must cope with. The pitch is float parameter (0, 0) and the reverb
// preset is integer parameter (1, 0). After a direct write, an open dialog is told to read the
// object again.
class AudioEffectDialog : public AudioDialogTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(AudioDialogTest::SetUp());
    if (IsSkipped()) return;
    database_ = openSample();
    ASSERT_TRUE(database_.valid());
    effect_ = J::AudioEffect::create("echo", database_);
    ASSERT_TRUE(effect_.valid());
  }

  // The effect's dialog as the tool opens it, and its page.
  QWidget* open(const J::AudioEffect& effect) {
    dialog_ = qobject_cast<JEditor::JPropsDlg*>(tool()->showProperties(effect));
    EXPECT_NE(dialog_, nullptr);
    return dialog_ ? page<QWidget>(*dialog_, "AudioEffectPPImpl") : nullptr;
  }
  void setPitch(float pitch) {
    ASSERT_EQ(effect_.setEffect(kPitch), 0u);
    ASSERT_EQ(effect_.setFloatEffectParameter(0, 0, pitch), 0u);
  }
  void setPreset(int preset) {
    ASSERT_EQ(effect_.setEffect(kReverb), 0u);
    ASSERT_EQ(effect_.setIntEffectParameter(1, 0, preset), 0u);
  }
  // The kind's parameter set to another value than its starting one while the effect keeps its number.
  void leaveParameterOf(unsigned int kind) {
    // Setting the parameter switches the kind, so the old number is remembered and put back. For
    // kind 0 there is no parameter, and the same number is simply set again.
    const unsigned int was = effect_.effect();
    if (kind == kPitch) {
      ASSERT_NO_FATAL_FAILURE(setPitch(1.5f));
    } else if (kind == kReverb) {
      // 8 is "Cave", unlike the starting preset 0, "Generic".
      ASSERT_NO_FATAL_FAILURE(setPreset(8));
    }
    ASSERT_EQ(effect_.setEffect(was), 0u);
  }
  static QComboBox& kinds(QWidget& page) { return *widget<QComboBox>(page, "comboEffect_"); }
  static QComboBox& presets(QWidget& page) { return *widget<QComboBox>(page, "comboReverb_"); }
  static FocusLineEdit& value(QWidget& page) { return *widget<FocusLineEdit>(page, "edtValue_"); }

  J::Database database_;
  J::AudioEffect effect_;
  JEditor::JPropsDlg* dialog_ = nullptr;
};

TEST_F(AudioEffectDialog, IsTheObjectTabAndTheEffectTab) {
  ASSERT_NE(open(effect_), nullptr);
  EXPECT_EQ(dialog_->objectName(), "AudioEffectPropDlg");
  EXPECT_EQ(dialog_->windowTitle(), "AudioEffect echo - properties");
  EXPECT_EQ(tabLabels(*dialog_), (QStringList{"Object", "Effect"}));
}

TEST_F(AudioEffectDialog, EachKindStartsWithItsParameterAndChoosingTheCurrentKindWritesNothing) {
  QWidget* page = open(effect_);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(entries(kinds(*page)), (QStringList{"<none>", "Pitch Shift", "Reverb"}));
  EXPECT_EQ(kinds(*page).currentText(), "<none>");
  EXPECT_FALSE(value(*page).isEnabled());
  EXPECT_FALSE(presets(*page).isEnabled());
  QSignalSpy announced(page, SIGNAL(objectChanged(J::Object)));

  // The effect starts at 0 and goes through pitch, reverb, none, reverb and pitch, so both kinds
  // are entered twice, from different predecessors. In the first step 1.5 is stored as the pitch
  // and the number returned to 0; picking "Pitch Shift" must then show and store 0, not the 1.5
  // left behind.
  const struct {
    const char* kind;
    unsigned int effect;
    bool valueEnabled;
    bool presetsEnabled;
    QString valueText;
    QString presetText;
  } steps[] = {
      {"Pitch Shift", kPitch, true, false, "0", "<none>"},
      {"Reverb", kReverb, false, true, "", "Generic"},
      {"<none>", 0, false, false, "", "<none>"},
      {"Reverb", kReverb, false, true, "", "Generic"},
      {"Pitch Shift", kPitch, true, false, "0", "<none>"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.kind);
    // The effect was left with another value of the kind's parameter.
    ASSERT_NO_FATAL_FAILURE(leaveParameterOf(step.effect));
    // Cleared after the preparation, so the count covers the pick alone.
    announced.clear();
    pick(kinds(*page), step.kind);
    EXPECT_EQ(effect_.effect(), step.effect);
    EXPECT_EQ(announced.count(), 1);
    EXPECT_EQ(value(*page).isEnabled(), step.valueEnabled);
    EXPECT_EQ(presets(*page).isEnabled(), step.presetsEnabled);
    EXPECT_EQ(value(*page).text(), step.valueText);
    EXPECT_EQ(presets(*page).currentText(), step.presetText);
    if (step.effect == kPitch) {
      EXPECT_EQ(effect_.intEffectParameter(0, 0), 0);
      EXPECT_EQ(effect_.floatEffectParameter(0, 0), 0.0f) << "the pitch is the 0 shown";
    }
    if (step.effect == kReverb) {
      EXPECT_EQ(effect_.intEffectParameter(1, 0), 0) << "the Generic room";
    }

    const Utils::Ref<JEditor::JObjectData> before = snapshotOf(effect_);
    announced.clear();
    // pick() announces the choice even though the entry is already current, so it is the page that
    // has to notice that nothing changed.
    pick(kinds(*page), step.kind);
    EXPECT_EQ(announced.count(), 0) << "the current kind again";
    EXPECT_TRUE(sameSnapshot(*before, effect_));
  }
}

TEST_F(AudioEffectDialog, NoneKeepsTheParameterOfTheKindBefore) {
  setPreset(8);
  QWidget* page = open(effect_);
  ASSERT_NE(page, nullptr);
  pick(kinds(*page), "<none>");
  ASSERT_EQ(effect_.effect(), 0u);
  // The kind is set directly, because picking "Reverb" in the dialog would start again from preset
  // 0 and hide whether 8 had been kept.
  ASSERT_EQ(effect_.setEffect(kReverb), 0u);
  EXPECT_EQ(effect_.intEffectParameter(1, 0), 8);
}

TEST_F(AudioEffectDialog, TheReverbListIsSortedAfterNoneAndShowsTheStoredPreset) {
  setPreset(0);
  QWidget* page = open(effect_);
  ASSERT_NE(page, nullptr);
  // The list is sorted by name, so a row is not a preset number: "Alley" is row 1 but preset 14,
  // "Cave" is row 6 but preset 8, and "Generic" is row 10 but preset 0.
  const QStringList expected{"<none>",       "Alley",      "Arena",          "Auditorium", "Bathroom",
                             "Carpeted Hallway", "Cave",   "City",           "Concert Hall", "Forest",
                             "Generic",      "Hallway",    "Hangar",         "Living Room", "Mountains",
                             "Padded Cell",  "Parking Lot", "Plain",         "Quarry",      "Room",
                             "Sewer Pipe",   "Stone Corridor", "Stone Room", "Underwater"};
  EXPECT_EQ(entries(presets(*page)), expected);
  EXPECT_EQ(presets(*page).currentIndex(), 10) << "Generic, preset 0, is the tenth room";

  const struct {
    int stored;
    const char* shown;
  } cases[] = {{8, "Cave"}, {0, "Generic"}, {22, "Underwater"}, {14, "Alley"}, {40, "<none>"}, {-1, "<none>"}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.stored);
    ASSERT_EQ(effect_.setIntEffectParameter(1, 0, test.stored), 0u);
    // The value was written behind the dialog's back, so the tool passes the change on and the
    // page reads it again.
    tool()->onObjectChanged(effect_);
    EXPECT_EQ(presets(*page).currentText(), test.shown);
  }

  QSignalSpy announced(page, SIGNAL(objectChanged(J::Object)));
  pick(presets(*page), "<none>");
  EXPECT_EQ(effect_.intEffectParameter(1, 0), -1) << "a preset outside the list stays";
  EXPECT_EQ(announced.count(), 0);
  pick(presets(*page), "Cave");
  EXPECT_EQ(effect_.intEffectParameter(1, 0), 8);
  EXPECT_EQ(announced.count(), 1);
  pick(presets(*page), "Cave");
  EXPECT_EQ(announced.count(), 1) << "the stored room again";
}

// The field shows 0.1234567 rounded to 0.123457. Writing that text back would alter the stored
// float although the user changed nothing, so the page must go by whether the text changed, not by
// whether text and value agree.
TEST_F(AudioEffectDialog, ThePitchIsWrittenOnlyWhenItsTextChangedAndAsTyped) {
  setPitch(0.1234567f);
  QWidget* page = open(effect_);
  ASSERT_NE(page, nullptr);
  FocusLineEdit& field = value(*page);
  EXPECT_EQ(field.text(), "0.123457");
  QSignalSpy announced(page, SIGNAL(objectChanged(J::Object)));
  const int steps = history().undoCount();

  activate(*dialog_);
  field.setFocus(Qt::OtherFocusReason);
  // Leaving the field untouched is tried first, then typing the very text that was shown; neither
  // may write.
  emit field.lostFocus();
  typeAndLeave(field, "0.123457");
  deactivate();
  EXPECT_EQ(effect_.floatEffectParameter(0, 0), 0.1234567f) << "the rounded text is not written back";
  EXPECT_EQ(announced.count(), 0);
  // An activation without a change adds no undo step.
  EXPECT_EQ(history().undoCount(), steps);

  const struct {
    const char* typed;
    // The first text has one digit more than the field showed and must be stored in full, not
    // rounded to six digits; the last shows that an exponent and a sign are read.
    float stored;
  } edits[] = {{"0.1234568", 0.1234568f}, {"2", 2.0f}, {"-1.5e-3", -0.0015f}};
  for (const auto& edit : edits) {
    SCOPED_TRACE(edit.typed);
    announced.clear();
    typeAndLeave(field, edit.typed);
    EXPECT_EQ(effect_.floatEffectParameter(0, 0), edit.stored);
    EXPECT_EQ(announced.count(), 1);
  }
  deactivate();
  // Three edits were announced one by one, yet they share the activation and become a single step
  // once it ends.
  EXPECT_EQ(history().undoCount(), steps + 1) << "one step for the activation";
}

TEST_F(AudioEffectDialog, ThePitchIsReadAndShownInTheCLocaleWhateverTheUsersLocale) {
  // Set before the page is made, so it is built and read under a locale whose decimal separator is
  // a comma. "0.75" and "2.5" must still use the point.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  setPitch(0.75f);
  QWidget* page = open(effect_);
  ASSERT_NE(page, nullptr);
  FocusLineEdit& field = value(*page);
  EXPECT_EQ(field.text(), "0.75");
  const size_t asked = prompter_->questions().size();
  typeAndLeave(field, "2.5");
  EXPECT_EQ(effect_.floatEffectParameter(0, 0), 2.5f);
  EXPECT_EQ(prompter_->questions().size(), asked) << "no refusal";
  // The default locale holds for the whole process, so it is set to C for what runs afterwards.
  QLocale::setDefault(QLocale::c());
}

TEST_F(AudioEffectDialog, APitchThatIsNoNumberIsRefusedNamingTheFieldAndNothingIsWritten) {
  setPitch(1.5f);
  QWidget* page = open(effect_);
  ASSERT_NE(page, nullptr);
  FocusLineEdit& field = value(*page);
  QSignalSpy announced(page, SIGNAL(objectChanged(J::Object)));
  const int steps = history().undoCount();
  // Each text is one a user can pass through on the way to a number, as "1e" on the way to "1e3",
  // so it can stand in the field when the focus leaves.
  for (const char* typed : {"", "-", "1e"}) {
    SCOPED_TRACE(typed);
    typeAndLeave(field, typed);
    EXPECT_EQ(lastMessage(), "Bad value for J item / You have entered an invalid value for Value please reenter");
    EXPECT_EQ(effect_.floatEffectParameter(0, 0), 1.5f);
    // The refusal restores the shown text, so each round starts again from "1.5".
    EXPECT_EQ(field.text(), "1.5") << "the stored pitch shown again";
  }
  deactivate();
  EXPECT_EQ(announced.count(), 0);
  EXPECT_EQ(history().undoCount(), steps);
}

TEST_F(AudioEffectDialog, OpeningAndReReadingWriteNothingWhateverTheEffectHolds) {
  // The states most easily damaged by a re-read: a pitch the field shows rounded, a preset outside
  // the list, one inside it, and an effect number, 106, that is none of the listed kinds.
  const std::function<void()> settings[] = {
      [this] { setPitch(0.1234567f); }, [this] { setPreset(40); }, [this] { setPreset(8); },
      [this] { ASSERT_EQ(effect_.setEffect(106), 0u); }};
  for (const auto& set : settings) {
    set();
    const Utils::Ref<JEditor::JObjectData> before = snapshotOf(effect_);
    const int steps = history().undoCount();
    ASSERT_NE(open(effect_), nullptr);
    QSignalSpy announced(dialog_, &JEditor::JPropsDlg::objectChanged);
    activate(*dialog_);
    // Read again while the dialog is active, when a write caused by filling the widgets would be
    // taken for the user's edit and make a step.
    tool()->onObjectChanged(effect_);
    deactivate();
    EXPECT_TRUE(sameSnapshot(*before, effect_)) << effect_.effect();
    EXPECT_EQ(history().undoCount(), steps);
    EXPECT_EQ(announced.count(), 0);
    // Closed and settled so that the next state is read by a newly opened dialog.
    dialog_->close();
    settle();
  }
}

TEST_F(AudioEffectDialog, AReadOnlyDialogKeepsItsWidgetsDisabledWhateverTheKind) {
  setPitch(2.0f);
  // Made by the builder without a parent, so the unique_ptr owns it. The tool did not open it,
  // which is why the change is passed to the dialog directly below.
  std::unique_ptr<JEditor::JPropsDlg> dialog(
      JEditor::AudioEffectBuilder::instance().createPropertiesDialog(effect_, nullptr, false, true));
  ASSERT_NE(dialog, nullptr);
  QWidget* effectPage = page<QWidget>(*dialog, "AudioEffectPPImpl");
  ASSERT_NE(effectPage, nullptr);
  EXPECT_EQ(value(*effectPage).text(), "2");
  // In a writable dialog, pitch enables the value field and reverb the room list. Going through
  // the kinds and back to pitch shows that no re-read switches a widget on.
  for (unsigned int number : {kPitch, kReverb, 0u, kPitch}) {
    SCOPED_TRACE(number);
    ASSERT_EQ(effect_.setEffect(number), 0u);
    dialog->onObjectChanged(effect_);
    EXPECT_FALSE(kinds(*effectPage).isEnabled());
    EXPECT_FALSE(presets(*effectPage).isEnabled());
    EXPECT_FALSE(value(*effectPage).isEnabled());
  }
}

}  // namespace
}  // namespace JDataTest
