// The road of the audio dialogs through the editor, offscreen, over the sample database with two audio tones
// and a simple sound, two audio effects and a microphone made and saved first: each dialog opened from its
// tree row and activated as the user does, a fade typed, the first effect switched to "Reverb" with "Cave", a
// pitch typed on the second, the microphone set to "Head"; Save All, and the data shell's export showing
// exactly those four objects changed, each as edited; then one undo per dialog activation, newest first.
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>

#include "audio_dialog_support.h"
#include "jewidgets/float_scaled_slider.h"
#include "jserver/audio_effect.h"
#include "jserver/clip.h"
#include "jserver/simple_sound.h"
#include "jserver/sound_instance.h"
#include "road_scene.h"

namespace JDataTest {
namespace {

// Each object starts from values that differ from those the test enters: fade-in 1 becomes 3, the
// echo's effect 0 becomes 3, the pitch 1.5 becomes 2.5, and kSimple becomes kHead. The fade-out of
// 2 is never edited and shows that a neighbouring property survives.
class AudioDialogsRoad : public AudioDialogTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(AudioDialogTest::SetUp());
    // A skip in the base SetUp returns only from that function, so it has to be checked again
    // here.
    if (IsSkipped()) return;
    const J::Database database = openSampleWithTones();
    ASSERT_TRUE(database.valid());
    ambience_ = J::SimpleSound::create("ambience", database);
    echo_ = J::AudioEffect::create("echo", database);
    pitcher_ = J::AudioEffect::create("pitcher", database);
    ear_ = J::Microphone::create("ear", group("viewpoint"), database);
    ASSERT_TRUE(ambience_.valid() && echo_.valid() && pitcher_.valid() && ear_.valid());
    // The setters return 0 on success.
    ASSERT_EQ(ambience_.setSample(J::Sample(J::Clip::find("TONE", "audio"))), 0u);
    ASSERT_EQ(ambience_.setFade(1.0f, 2.0f), 0u);
    ASSERT_EQ(pitcher_.setEffect(1), 0u);
    ASSERT_EQ(pitcher_.setFloatEffectParameter(0, 0, 1.5f), 0u);
    ASSERT_EQ(ear_.setInputType(J::Microphone::kSimple), 0u);
    // The objects were made directly through the data classes, so the tool is told of each one
    // before the test looks for its tree row.
    for (const J::Object& made : {J::Object(ambience_), J::Object(echo_), J::Object(pitcher_), J::Object(ear_)}) {
      tool()->objectCreated(made, false);
    }
    // Saved before the export, because the shell reads the file. This way before_ holds the four
    // objects with their starting values, and a later difference means an edit, not a creation.
    ASSERT_TRUE(files().saveAll());
    before_ = exported("before.jml");
    ASSERT_FALSE(before_.isEmpty());
  }

  QStringList exported(const char* name) {
    const JkitTesting::CommandOutcome shown =
        runJds(folder_.path(), std::string("r sample.j -c 'exportXML ") + name + "'");
    EXPECT_EQ(shown.status, 0) << shown.output;
    return elementsOf(bytesOf(path(name)));
  }
  // The page of the row's dialog, the dialog made the active window.
  QWidget* openPage(const char* row, const char* pageName) {
    JEditor::JPropsDlg* dialog = openFromTree(QString::fromUtf8(row));
    EXPECT_NE(dialog, nullptr) << row;
    if (!dialog) return nullptr;
    QWidget* found = page<QWidget>(*dialog, pageName);
    EXPECT_NE(found, nullptr) << pageName;
    // The edits that follow belong to this activation, which the test ends with deactivate() to
    // get one undo step.
    activate(*dialog);
    return found;
  }

  J::SimpleSound ambience_;
  J::AudioEffect echo_;
  J::AudioEffect pitcher_;
  J::Microphone ear_;
  QStringList before_;
};

TEST_F(AudioDialogsRoad, EditsInFourDialogsAreSavedExactlyAndUndoneOneActivationAtATime) {
  // Counted after the setup, so only the steps made by the four dialogs are measured.
  const int steps = history().undoCount();

  QWidget* sound = openPage("J Data/Reusable assets/SimpleSounds/ambience", "SSoundPPImpl");
  ASSERT_NE(sound, nullptr);
  // The slider is a compound widget; the typing goes to its inner edit, and leaving with Tab hands
  // the value over.
  typeAndLeave(*sound->findChild<FloatScaledSlider*>("fssFadeIn_")->findChild<QLineEdit*>("edtValue_"), "3");
  deactivate();
  ASSERT_EQ(ambience_.fadeIn(), 3.0f);

  QWidget* echo = openPage("J Data/Reusable assets/AudioEffects/echo", "AudioEffectPPImpl");
  ASSERT_NE(echo, nullptr);
  // The kind is picked first, since the room list belongs to "Reverb". Both picks fall in one
  // activation, so a single undo later takes the effect from 3 straight back to 0.
  pick(*echo->findChild<QComboBox*>("comboEffect_"), "Reverb");
  pick(*echo->findChild<QComboBox*>("comboReverb_"), "Cave");
  deactivate();
  ASSERT_EQ(echo_.effect(), 3u);
  // "Cave" is preset 8, kept in integer parameter (1, 0).
  ASSERT_EQ(echo_.intEffectParameter(1, 0), 8);

  QWidget* pitcher = openPage("J Data/Reusable assets/AudioEffects/pitcher", "AudioEffectPPImpl");
  ASSERT_NE(pitcher, nullptr);
  typeAndLeave(*pitcher->findChild<QLineEdit*>("edtValue_"), "2.5");
  deactivate();
  ASSERT_EQ(pitcher_.floatEffectParameter(0, 0), 2.5f);

  QWidget* ear = openPage("J Data/hall/viewpoint/ear", "MicrophonePPImpl");
  ASSERT_NE(ear, nullptr);
  pick(*ear->findChild<QComboBox*>("comboType_"), "Head");
  deactivate();
  ASSERT_EQ(ear_.inputType(), J::Microphone::kHead);
  EXPECT_EQ(history().undoCount(), steps + 4) << "one step per activation";

  ASSERT_TRUE(files().saveAll());
  const QStringList after = exported("after.jml");
  QStringList changed;
  // Elements are compared as whole text, so an object with any altered property appears here once
  // in its new form.
  for (const QString& element : after) {
    if (!before_.contains(element)) changed.append(element);
  }
  const QString all = changed.join(QString());
  ASSERT_EQ(changed.size(), 4) << all;
  const auto one = [&changed, &all](const char* opening) {
    const QStringList found = changed.filter(QString::fromUtf8(opening));
    EXPECT_EQ(found.size(), 1) << opening << "\n" << all;
    // value(0) gives an empty string when nothing matched, so the checks that follow fail with a
    // message instead of reading past the list.
    return found.value(0);
  };
  const QString savedSound = one("<SimpleSound name=\"ambience\"");
  EXPECT_TRUE(savedSound.contains("<fadeIn>3.000000</fadeIn>")) << savedSound;
  EXPECT_TRUE(savedSound.contains("<fadeOut>2.000000</fadeOut>")) << savedSound;
  const QString savedEcho = one("<AudioEffect name=\"echo\"");
  EXPECT_TRUE(savedEcho.contains("<effect>3</effect>")) << savedEcho;
  EXPECT_TRUE(savedEcho.contains("<value>8</value>")) << savedEcho;
  const QString savedPitcher = one("<AudioEffect name=\"pitcher\"");
  EXPECT_TRUE(savedPitcher.contains("<value>2.500000</value>")) << savedPitcher;
  const QString savedEar = one("<Microphone name=\"ear\"");
  EXPECT_TRUE(savedEar.contains("<inputType>Head</inputType>")) << savedEar;
  // The opposite direction of the comparison: an element that was lost or altered without being
  // edited is missing from the new export.
  for (const QString& element : before_) {
    const bool edited = element.contains("name=\"ambience\"") || element.contains("name=\"echo\"") ||
                        element.contains("name=\"pitcher\"") || element.contains("name=\"ear\"");
    if (!edited) {
      EXPECT_TRUE(after.contains(element)) << "kept:\n" << element;
    }
  }

  // Each undo is checked twice: the newest edit is gone and the one before it still stands. The
  // order is microphone, pitch, echo, fade.
  history().undo();
  EXPECT_EQ(ear_.inputType(), J::Microphone::kSimple);
  EXPECT_EQ(pitcher_.floatEffectParameter(0, 0), 2.5f) << "the pitch is the next step";
  history().undo();
  EXPECT_EQ(pitcher_.floatEffectParameter(0, 0), 1.5f);
  EXPECT_EQ(echo_.effect(), 3u);
  history().undo();
  EXPECT_EQ(echo_.effect(), 0u);
  EXPECT_EQ(ambience_.fadeIn(), 3.0f);
  history().undo();
  EXPECT_EQ(ambience_.fadeIn(), 1.0f);
  EXPECT_EQ(ambience_.fadeOut(), 2.0f);
}

}  // namespace
}  // namespace JDataTest
