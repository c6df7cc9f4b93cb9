// The audio-clip filter and the simple-sound dialog over the sample database with two audio tones, playing
// through the loopback device: the filter over a table of objects, and a clip chooser given it listing no
// picture clip and no internal clip; the dialog's tabs; the sample's fields; fades within the tolerance
// writing nothing and each fade written with the other kept; which edits announce the children too; a fade
// typed below 0 refused; opening on a level between the slider's positions, on an internal effect or clip,
// writing nothing; a read-only dialog whose test box still plays; and the ambient sound of the listener's
// zone opening with Loop ticked and playing on after its dialog closes while another sound stops.
#include <QtTest/QSignalSpy>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>

#include <cmath>
#include <memory>
#include <vector>

#include "audio_dialog_support.h"
#include "jejwidgets/class_combo.h"
#include "jejwidgets/lookups.h"
#include "jeplugcore/camera_select.h"
#include "jewidgets/float_scaled_slider.h"
#include "jserver/camera.h"
#include "jserver/clip.h"
#include "jserver/environment.h"
#include "jserver/shader.h"
#include "jserver/simple_sound.h"
#include "simple_sound/audio_clip_filter.h"

namespace JDataTest {
namespace {

J::Clip clip(const char* name) { return J::Clip::find(name, nullptr); }

// This fixture adds the sample database with its two tones to the audio set-up. It is also the
// base of the dialog fixture below, so whatever its SetUp() checks holds for the dialog tests too.
class AudioClipChoice : public AudioDialogTest {
 protected:
  void SetUp() override {
    // A fatal failure inside the base SetUp() returns only from that function. The macro makes
    // this one return as well, so nothing below runs on a half-built scene.
    ASSERT_NO_FATAL_FAILURE(AudioDialogTest::SetUp());
    // A skip also returns only from the base function, so without this check the set-up would go
    // on in a test already marked as skipped.
    if (IsSkipped()) return;
    database_ = openSampleWithTones();
    ASSERT_TRUE(database_.valid());
    // The picture clip is required beside the tones. If PLANKS_1 were absent, the refusal of a
    // picture clip would be tested with an invalid handle and would pass for the wrong reason.
    ASSERT_TRUE(clip("TONE").valid() && clip("CHIME").valid() && clip("PLANKS_1").valid());
  }

  J::Database database_;
};

TEST_F(AudioClipChoice, TheFilterAcceptsClipsOfTheMajorTypeAudioOnly) {
  const J::Clip notes = J::Clip::create("NOTES", "text/plain", database_);
  // The song is given a different subtype from the wave clip made in the next test, so acceptance
  // has to rest on the part of the type before the slash.
  const J::Clip song = J::Clip::create("SONG", "audio/mpeg", database_);
  // CRATE has to exist for the same reason as the picture clip: a failed lookup would turn the
  // shader case into a second invalid-handle case.
  ASSERT_TRUE(notes.valid() && song.valid() && J::Shader::find("CRATE").valid());
  const struct {
    const char* what;
    J::Object object;
    bool accepted;
  } cases[] = {
      {"an imported tone", clip("TONE"), true},
      {"an audio clip of another format", song, true},
      {"a picture clip", clip("PLANKS_1"), false},
      {"a text clip", notes, false},
      {"a shader", J::Shader::find("CRATE"), false},
      {"an invalid handle", J::Object(), false},
  };
  Utils::Ref<JEditor::AudioClipFilter> filter(new JEditor::AudioClipFilter);
  for (const auto& test : cases) {
    EXPECT_EQ(filter->accept(test.object), test.accepted) << test.what;
  }
}

TEST_F(AudioClipChoice, AChooserOfClipsGivenTheFilterListsTheAudioClipsThatAreNotInternal) {
  // The hidden clip has an audio type, so the filter alone would let it through. Its absence from
  // the list below therefore tests the chooser's own rule for internal names.
  ASSERT_TRUE(J::Clip::create("__HIDDEN", "audio/x-wav", database_).valid());
  ClassCombo chooser;
  chooser.setFilter(new JEditor::AudioClipFilter);
  chooser.setClassType(J::Clip::classType());
  // The comparison is exact and ordered: the two special entries come first, then the names.
  // PLANKS_1 is left out by the filter and __HIDDEN by its internal name.
  EXPECT_EQ(entries(chooser), (QStringList{"<null>", "<unnamed>", "CHIME", "TONE"}));
}


// The simple-sound page's widgets, found by their names.
struct SoundPage {
  // The page passed in must hold the widgets under exactly these names, because the pointers found
  // are dereferenced at once. The references belong to the page, so a SoundPage must not be used
  // once its dialog has closed.
  explicit SoundPage(QWidget& page)
      : fadeIn(*page.findChild<FloatScaledSlider*>("fssFadeIn_")),
        fadeOut(*page.findChild<FloatScaledSlider*>("fssFadeOut_")),
        volume(*page.findChild<QSlider*>("sliderVolume_")),
        volumeText(*page.findChild<QLabel*>("lblVolume_")),
        clips(*page.findChild<ClassCombo*>("comboClip_")),
        effects(*page.findChild<ClassCombo*>("comboEffect_")),
        looping(*page.findChild<QCheckBox*>("chkLooping_")),
        play(*page.findChild<QPushButton*>("btnPlay_")),
        stop(*page.findChild<QPushButton*>("btnStop_")) {
    // The order of the names fixes the order of fieldTexts(): duration, rate, depth, voice count,
    // MIME type. The expected lists in the tests rely on it.
    for (const char* name : {"edtDuration_", "edtRate_", "edtDepth_", "edtVoiceCount_", "edtMimeType_"}) {
      fields.push_back(page.findChild<QLineEdit*>(name));
    }
  }
  QStringList fieldTexts() const {
    QStringList texts;
    for (QLineEdit* field : fields) texts.append(field->text());
    return texts;
  }
  // Gives the line edit inside a fade slider, for tests that must go through text entry and its
  // range check instead of emitting the slider's signal.
  static QLineEdit& typed(FloatScaledSlider& fade) { return *fade.findChild<QLineEdit*>("edtValue_"); }

  FloatScaledSlider& fadeIn;
  FloatScaledSlider& fadeOut;
  QSlider& volume;
  QLabel& volumeText;
  ClassCombo& clips;
  ClassCombo& effects;
  QCheckBox& looping;
  QPushButton& play;
  QPushButton& stop;
  std::vector<QLineEdit*> fields;
};

// Each test starts with a stored sound that plays TONE and has no effect set by the fixture. The
// effect "echo" is made beside it but left unlinked, ready to be picked.
class SimpleSoundDialog : public AudioClipChoice {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(AudioClipChoice::SetUp());
    if (IsSkipped()) return;
    sound_ = J::SimpleSound::create("ambience", database_);
    echo_ = J::AudioEffect::create("echo", database_);
    ASSERT_TRUE(sound_.valid() && echo_.valid());
    ASSERT_EQ(sound_.setSample(J::Sample(clip("TONE"))), 0u);
    // The two fades differ, so a write that swapped them or dropped one would show. Tests that
    // check playing set both to zero first.
    ASSERT_EQ(sound_.setFade(1.0f, 2.0f), 0u);
  }

  // The sound's dialog as the tool opens it, and its page, whose announcements are recorded.
  std::unique_ptr<SoundPage> open(const J::SimpleSound& sound) {
    dialog_ = qobject_cast<JEditor::JPropsDlg*>(tool()->showProperties(sound));
    EXPECT_NE(dialog_, nullptr);
    QWidget* found = dialog_ ? page<QWidget>(*dialog_, "SSoundPPImpl") : nullptr;
    EXPECT_NE(found, nullptr);
    if (!found) return nullptr;
    // Recording starts only after showProperties() has returned, so anything announced while the
    // dialog was being built is not heard. A new open() also replaces the earlier recorder and its
    // list.
    announced_ = std::make_unique<Announcements>(*found);
    return std::make_unique<SoundPage>(*found);
  }
  QStringList heard() const { return announced_ ? announced_->heard : QStringList(); }
  void forget() {
    if (announced_) announced_->heard.clear();
  }
  // The hall's environment plays the sound as its ambient sound, and the editor listens from the hall.
  void listenToInTheHall(const J::SimpleSound& sound) {
    // The environment is a local handle, but setting the link through it changes the stored
    // object, so the link outlives this function.
    J::Environment air = J::Environment::find("hall air");
    ASSERT_TRUE(air.valid());
    ASSERT_EQ(air.setAmbientSound(sound), 0u);
    const Utils::Ref<JEditor::CameraSelect> cameras = JEditor::getCameraSelect();
    ASSERT_TRUE(cameras);
    cameras->setCamera(J::Camera::find("camera"), true, false);
    ASSERT_NE(JEditor::getAudio(), nullptr);
  }
  // Needs an earlier successful open(). The pointer is not cleared afterwards, so dialog_ must not
  // be used again until the next open() has replaced it.
  void close() {
    dialog_->close();
    settle();
  }

  J::SimpleSound sound_;
  J::AudioEffect echo_;
  JEditor::JPropsDlg* dialog_ = nullptr;
  std::unique_ptr<Announcements> announced_;
};

TEST_F(SimpleSoundDialog, IsTheObjectTabAndTheSimpleSoundTab) {
  ASSERT_NE(open(sound_), nullptr);
  EXPECT_EQ(dialog_->objectName(), "SimpleSoundPropDlg");
  EXPECT_EQ(dialog_->windowTitle(), "SimpleSound ambience - properties");
  EXPECT_EQ(tabLabels(*dialog_), (QStringList{"Object", "Simple Sound"}));
}

TEST_F(SimpleSoundDialog, TheClipChooserListsAudioClipsAndTheFieldsTellWhatTheChosenOneSoundsLike) {
  ASSERT_TRUE(J::Clip::create("__HIDDEN", "audio/x-wav", database_).valid());
  const std::unique_ptr<SoundPage> page = open(sound_);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(entries(page->clips), (QStringList{"<null>", "<unnamed>", "CHIME", "TONE"}));
  EXPECT_EQ(page->clips.selection(), clip("TONE"));
  const QString mimeType = QString::fromUtf8(static_cast<const char*>(clip("TONE").mimeType()));
  // In the order of the page's fields, TONE has duration 0.1, rate 8000, depth 16 and one voice.
  // The MIME type is read from the clip, so the test does not depend on the subtype the import
  // chose.
  EXPECT_EQ(page->fieldTexts(), (QStringList{"0.1", "8000", "16", "1", mimeType}));
  for (QLineEdit* field : page->fields) EXPECT_TRUE(field->isReadOnly()) << field->objectName();

  // The null entry is chosen between two clips, so the test covers both the emptying of the fields
  // and their filling again from an empty state.
  pick(page->clips, "<null>");
  EXPECT_FALSE(sound_.sample().valid());
  EXPECT_EQ(page->fieldTexts(), (QStringList{"", "", "", "", ""}));
  pick(page->clips, "CHIME");
  EXPECT_EQ(nameOf(clip("CHIME")), QString::fromUtf8(static_cast<const char*>(sound_.sample().clipName())));
  EXPECT_EQ(page->fieldTexts().first(), "0.1");
}

TEST_F(SimpleSoundDialog, AFadeWithinTheToleranceWritesNothingAndEachFadeKeepsTheOther) {
  const std::unique_ptr<SoundPage> page = open(sound_);
  ASSERT_NE(page, nullptr);
  // The steps run on one sound and build on each other: the fades go from 1 and 2 to 1.5 and 2,
  // then to 1.5 and 0.25. Reordering the rows would break their expected values.
  const struct {
    const char* what;
    FloatScaledSlider* fade;
    float value;
    float fadeIn;
    float fadeOut;
    bool written;
  } steps[] = {
      {"fade-in within", &page->fadeIn, 1.0009f, 1.0f, 2.0f, false},
      {"fade-in", &page->fadeIn, 1.5f, 1.5f, 2.0f, true},
      {"fade-out within", &page->fadeOut, 2.0005f, 1.5f, 2.0f, false},
      {"fade-out", &page->fadeOut, 0.25f, 1.5f, 0.25f, true},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    forget();
    // The signal is emitted directly, so the page receives exactly this value, free of any
    // rounding to a slider position. A difference of 0.0009 or 0.0005 must be ignored, while one
    // of 0.5 is written.
    emit step.fade->valueChanged(step.value);
    // The comparison is exact on purpose: after the first step the sound must still hold 1.0, not
    // 1.0009.
    EXPECT_EQ(sound_.fadeIn(), step.fadeIn);
    EXPECT_EQ(sound_.fadeOut(), step.fadeOut);
    EXPECT_EQ(heard(), step.written ? QStringList{"object"} : QStringList());
  }
}

TEST_F(SimpleSoundDialog, EffectAndClipChangesAnnounceTheChildrenAfterTheObjectFadesAndVolumeOnlyTheObject) {
  const std::unique_ptr<SoundPage> page = open(sound_);
  ASSERT_NE(page, nullptr);
  const QStringList objectOnly{"object"};
  // The order matters here: the object is announced before its children. The clip and the effect
  // are what the tree shows below a simple sound, so only changes to those two need the second
  // announcement.
  const QStringList both{"object", "children"};

  pick(page->effects, "echo");
  EXPECT_EQ(sound_.audioEffect(), echo_);
  EXPECT_EQ(heard(), both);
  // The list is emptied between edits, so each comparison sees the announcements of one edit only.
  forget();
  pick(page->effects, "<null>");
  EXPECT_FALSE(sound_.audioEffect().valid());
  EXPECT_EQ(heard(), both);
  forget();
  pick(page->clips, "CHIME");
  EXPECT_EQ(heard(), both);
  forget();
  emit page->fadeOut.valueChanged(3.0f);
  EXPECT_EQ(heard(), objectOnly);
  forget();
  // A slider emits valueChanged only when its value really changes, so 50 has to differ from the
  // position the dialog opened on.
  page->volume.setValue(50);
  // Position 50 counts as half: 25 * ln(0.5) is about -17.329, which the label rounds to -17.33.
  EXPECT_FLOAT_EQ(sound_.volume(), 25.0f * std::log(0.5f));
  EXPECT_EQ(page->volumeText.text(), "-17.33 dB");
  EXPECT_EQ(heard(), objectOnly);
}

TEST_F(SimpleSoundDialog, OpeningOnALevelBetweenPositionsOrOnWhatTheChoosersDoNotListWritesNothing) {
  const J::AudioEffect internal = J::AudioEffect::create("__internal echo", database_);
  const J::Clip hidden = J::Clip::create("__HIDDEN", "audio/x-wav", database_);
  ASSERT_TRUE(internal.valid() && hidden.valid());
  // On the curve tested above, position 75 is about -7.19 and position 74 about -7.53, so -7.3
  // falls between them and would change if it were written back from the slider. For -1200 the
  // label stops at -999.00 while the stored level has to stay as it is.
  const struct {
    const char* what;
    float volume;
    J::AudioEffect effect;
    J::Sample sample;
    const char* label;
  } cases[] = {
      {"a level between positions", -7.3f, echo_, J::Sample(clip("TONE")), "-7.30 dB"},
      {"an internal effect", -1.0f, internal, J::Sample(clip("TONE")), "-1.00 dB"},
      {"an internal clip", -1200.0f, echo_, J::Sample(hidden), "-999.00 dB"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    ASSERT_EQ(sound_.setVolume(test.volume), 0u);
    ASSERT_EQ(sound_.setAudioEffect(test.effect), 0u);
    ASSERT_EQ(sound_.setSample(test.sample), 0u);
    // The snapshot and the undo count are taken after the direct writes and before opening, so
    // they also catch a write made while the dialog is being built, which the recorder cannot
    // hear.
    const Utils::Ref<JEditor::JObjectData> before = snapshotOf(sound_);
    const int steps = history().undoCount();
    const std::unique_ptr<SoundPage> page = open(sound_);
    ASSERT_NE(page, nullptr);
    // Activation, a notice that the object changed and deactivation follow each other, as these
    // are moments when a page could refresh its widgets and write their values back.
    activate(*dialog_);
    tool()->onObjectChanged(sound_);
    deactivate();
    EXPECT_TRUE(sameSnapshot(*before, sound_));
    // The chooser has no entry for an internal effect, so the link must survive although no entry
    // can stand for it.
    EXPECT_EQ(sound_.audioEffect(), test.effect);
    EXPECT_STREQ(sound_.sample().clipName(), test.sample.clipName());
    EXPECT_EQ(history().undoCount(), steps);
    EXPECT_EQ(heard(), QStringList());
    EXPECT_EQ(page->volumeText.text(), test.label) << "the stored level";
    close();
  }
}

TEST_F(SimpleSoundDialog, AFadeTypedBelowZeroIsRefusedAndNothingIsWritten) {
  const std::unique_ptr<SoundPage> page = open(sound_);
  ASSERT_NE(page, nullptr);
  const int steps = history().undoCount();
  typeAndLeave(SoundPage::typed(page->fadeIn), "-1");
  // The lower limit is zero itself, and the message names both the typed value and that limit.
  EXPECT_EQ(lastMessage(), "Can't set value / Entered value -1 is smaller than min value 0");
  // The dialog is deactivated before the checks, so a refused value that was merely held back
  // until then would be caught.
  deactivate();
  EXPECT_EQ(sound_.fadeIn(), 1.0f);
  EXPECT_EQ(sound_.fadeOut(), 2.0f);
  EXPECT_EQ(heard(), QStringList());
  EXPECT_EQ(history().undoCount(), steps);

  // A valid entry after the refusal shows that the field still works, that the other fade is kept,
  // and that one typed fade makes exactly one undo step.
  typeAndLeave(SoundPage::typed(page->fadeIn), "4");
  deactivate();
  EXPECT_EQ(sound_.fadeIn(), 4.0f);
  EXPECT_EQ(sound_.fadeOut(), 2.0f);
  EXPECT_EQ(history().undoCount(), steps + 1);
}

TEST_F(SimpleSoundDialog, AReadOnlyDialogDisablesAllButTheTestBoxWhichStillPlays) {
  // Without a fade-out nothing can keep the sound going after Stop, so playing() can be checked
  // straight after the click.
  ASSERT_EQ(sound_.setFade(0.0f, 0.0f), 0u);
  // The longer call is needed because open() cannot ask for a read-only dialog. The readOnly()
  // check below confirms that these arguments did so.
  auto* dialog = qobject_cast<JEditor::JPropsDlg*>(
      tool()->showProperties(J::SimpleSound::classType(), sound_, nullptr, true, false));
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(dialog->readOnly());
  QWidget* found = page<QWidget>(*dialog, "SSoundPPImpl");
  ASSERT_NE(found, nullptr);
  SoundPage page(*found);
  // The two choosers are judged by their inner combo box, the part in which a user would pick
  // another entry.
  const QWidget* const editors[] = {&page.fadeIn, &page.fadeOut, &page.volume,
                                    page.effects.findChild<QWidget*>("combo_"),
                                    page.clips.findChild<QWidget*>("combo_")};
  for (const QWidget* editor : editors) EXPECT_FALSE(editor->isEnabled()) << editor->objectName();
  const QWidget* const tests[] = {&page.looping, &page.play, &page.stop};
  // A Qt widget counts as enabled only if its parents are too. The page as a whole therefore
  // cannot be disabled for read-only use; its editors have to be disabled separately.
  for (const QWidget* test : tests) EXPECT_TRUE(test->isEnabled()) << test->objectName();
  page.looping.setChecked(true);
  click(page.play);
  EXPECT_TRUE(sound_.playing());
  EXPECT_FALSE(page.play.isEnabled()) << "a looping play until Stop";
  click(page.stop);
  EXPECT_FALSE(sound_.playing());
  EXPECT_TRUE(page.play.isEnabled());
}

TEST_F(SimpleSoundDialog, ASinglePlayLeavesPlayUsableAndClosingStopsIt) {
  ASSERT_EQ(sound_.setFade(0.0f, 0.0f), 0u);
  const std::unique_ptr<SoundPage> page = open(sound_);
  ASSERT_NE(page, nullptr);
  ASSERT_FALSE(page->looping.isChecked());
  click(page->play);
  EXPECT_TRUE(sound_.playing());
  EXPECT_TRUE(page->play.isEnabled());
  // Pressing Play again during a single play is allowed and must leave the sound playing, unlike a
  // looping play, which disables the button until Stop.
  click(page->play);
  EXPECT_TRUE(sound_.playing());
  close();
  EXPECT_FALSE(sound_.playing()) << "closing stops a sound that is not the ambient one";
}

TEST_F(SimpleSoundDialog, TheAmbientSoundOfTheListenersZoneOpensLoopingAndPlaysOnAfterItsDialogCloses) {
  ASSERT_EQ(sound_.setFade(0.0f, 0.0f), 0u);
  // The link is made before the dialog opens, since the Loop box is checked as it stands right
  // after opening.
  ASSERT_NO_FATAL_FAILURE(listenToInTheHall(sound_));
  std::unique_ptr<SoundPage> page = open(sound_);
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->looping.isChecked());
  click(page->play);
  ASSERT_TRUE(sound_.playing());
  // The page's references are dropped before the dialog that owns the widgets closes.
  page.reset();
  close();
  EXPECT_TRUE(sound_.playing()) << "the zone's ambient sound plays on";

  J::SimpleSound other = J::SimpleSound::create("bell", database_);
  ASSERT_EQ(other.setSample(J::Sample(clip("CHIME"))), 0u);
  page = open(other);
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(page->looping.isChecked());
  // CHIME lasts only 0.1, so a single play could end by itself and the check after closing would
  // prove nothing. Looping leaves the closing as the cause.
  page->looping.setChecked(true);
  click(page->play);
  ASSERT_TRUE(other.playing());
  page.reset();
  close();
  EXPECT_FALSE(other.playing()) << "another sound stops with its dialog";
  // The first sound is checked again because closing the second dialog must stop only the sound of
  // that dialog.
  EXPECT_TRUE(sound_.playing());
  // Its dialog is already closed and left it playing, so the test has to end the sound itself.
  ASSERT_EQ(sound_.stop(), 0u);
}

}  // namespace
}  // namespace JDataTest
