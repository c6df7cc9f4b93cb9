// The sound dialog over the sample database with the sound fixture: its tabs and first load (which writes
// nothing), the falloff and range bounding each other's sliders, edits within 0.001 writing nothing, typed
// values refused, the effect, Add listing exactly the clips a sound may take, Remove emptying the selected
// row's own position, the rows' numeric and textual order, the test player and its preview sound, which no
// path leaves behind, and the read-only dialog.
#include <QtCore/QPointer>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

#include <functional>

#include "jejwidgets/class_combo.h"
#include "jewidgets/float_scaled_slider.h"
#include "jserver/audio_effect.h"
#include "jserver/sound_instance.h"
#include "jserver/simple_sound.h"
#include "sound/sound_pp_impl.h"
#include "sound_dialog_support.h"

namespace JDataTest {
namespace {

using JEditor::SoundPPImpl;

// Opens no database itself, so that a derived test can choose the access: SoundDialog opens for
// editing, the read-only test with "read".
class SoundPageTest : public SoundDialogScene {
 protected:
  // The dialog's "Sound" page, of the class the plug-in built it from.
  static SoundPPImpl* soundPage(JEditor::JPropsDlg& dialog) {
    // The cast is unchecked and relies on the object name alone; a page not found stays null,
    // which the tests assert against.
    return static_cast<SoundPPImpl*>(page<QWidget>(dialog, "SoundPPImpl"));
  }
};

class SoundDialog : public SoundPageTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SoundPageTest::SetUp());
    // A skip in the base SetUp returns only from that function, so it has to be asked for here
    // before the scene is opened.
    if (IsSkipped()) return;
    ASSERT_TRUE(openSoundScene());
  }

  // The sound's dialog as the tree row's "Properties" opens it, and its "Sound" page.
  SoundPPImpl* openPage() {
    dialog_ = openFromTree(QStringLiteral("J Data/Reusable assets/Sounds/buzz"));
    return dialog_ ? soundPage(*dialog_) : nullptr;
  }
  // The name must be that of a slider on the page, because the result is dereferenced at once.
  static FloatScaledSlider& slider(SoundPPImpl& page, const char* name) {
    return *widget<FloatScaledSlider>(page, name);
  }
  static QTreeWidget& list(SoundPPImpl& page) { return *page.listSamples_; }

  // Not owned by the fixture: the dialog goes away when its sound is deleted or its file closes,
  // and this pointer is not reset then.
  JEditor::JPropsDlg* dialog_ = nullptr;
};

TEST_F(SoundDialog, OpensWithTheSoundTabLastAndItsFirstLoadWritesNothing) {
  const int steps = history().undoCount();
  // Checked before the dialog opens, so that an unmarked file afterwards speaks for the load and
  // not for an earlier state.
  ASSERT_FALSE(fileMarked());
  SoundPPImpl* sound = openPage();
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(dialog_->objectName(), "SoundPropDlg");
  EXPECT_EQ(dialog_->windowTitle(), "Sound buzz - properties");
  EXPECT_EQ(tabLabels(*dialog_), (QStringList{"Object", "Capabilities", "Instances", "Box", "Sound"}));
  EXPECT_FLOAT_EQ(sound->fssMinDist_->value(), 2.0f);
  EXPECT_FLOAT_EQ(sound->fssMaxDist_->value(), 40.0f);
  EXPECT_FLOAT_EQ(sound->fssFadeIn_->value(), 0.5f);
  EXPECT_FLOAT_EQ(sound->fssFadeOut_->value(), 1.0f);
  EXPECT_FALSE(sound->comboEffect_->selection().valid());
  const QTreeWidget& samples = list(*sound);
  const QStringList headers = {"Index", "Name", "Duration (s)", "Rate", "Depth", "Voice Count", "Mime Type"};
  for (int column = 0; column < headers.size(); ++column) {
    EXPECT_EQ(samples.headerItem()->text(column), headers[column]);
  }
  ASSERT_EQ(samples.topLevelItemCount(), 2);
  const auto rowTexts = [&](int row) {
    QStringList texts;
    for (int column = 0; column < 7; ++column) texts.append(samples.topLevelItem(row)->text(column));
    return texts;
  };
  EXPECT_EQ(rowTexts(0), (QStringList{"0", "BEEP", "0.1", "8000", "16", "1", "audio/x-wav"}));
  // Durations are frames over rate in six digits: 2756 / 11025 gives 0.249977.
  EXPECT_EQ(rowTexts(1), (QStringList{"1", "BOOP", "0.249977", "11025", "8", "1", "audio/x-wav"}));
  // No row is selected yet, which turns off what acts on a row; Stop and Add need no selection.
  EXPECT_FALSE(sound->btnRemove_->isEnabled());
  EXPECT_FALSE(sound->btnPlay_->isEnabled());
  EXPECT_FALSE(sound->chkLooping_->isEnabled());
  EXPECT_TRUE(sound->btnStop_->isEnabled());
  EXPECT_TRUE(sound->btnAdd_->isEnabled());

  EXPECT_FALSE(fileMarked());
  // The spy starts after the first load, so it counts only what the forced re-read below sends.
  QSignalSpy announced(dialog_, &JEditor::JPropsDlg::objectChanged);
  tool()->onObjectChanged(buzz());
  EXPECT_EQ(announced.count(), 0) << "a re-read writes nothing";
  EXPECT_EQ(history().undoCount(), steps);
}

// Shown and stored falloff part here: range 1 is below falloff 2, so the slider drops to 1 while
// the engine keeps 2. The single objectChanged shows that the clamped value is not written back as
// a second edit.
TEST_F(SoundDialog, ARangeBelowTheFalloffMovesOnlyTheFalloffSlidersShownValue) {
  SoundPPImpl* sound = openPage();
  ASSERT_NE(sound, nullptr);
  const J::SoundInstance buzzer = J::SoundInstance::find("buzzer");
  ASSERT_TRUE(buzzer.valid());
  QSignalSpy changed(sound, SIGNAL(objectChanged(J::Object)));
  QSignalSpy announced(tool(), &JEditor::JData::objectChanged);
  typeInto(slider(*sound, "fssMaxDist_"), QStringLiteral("1"));
  EXPECT_FLOAT_EQ(buzz().range(), 1.0f);
  EXPECT_FLOAT_EQ(buzz().falloff(), 2.0f) << "the engine's falloff stays";
  EXPECT_FLOAT_EQ(sound->fssMinDist_->value(), 1.0f) << "shown clamped to the range";
  EXPECT_EQ(changed.count(), 1);
  // Other objects may be announced as well, so the instance is looked for among all the signals
  // instead of at a fixed place.
  bool instanceAnnounced = false;
  for (const QList<QVariant>& each : announced) instanceAnnounced |= each.at(0).value<J::Object>() == buzzer;
  EXPECT_TRUE(instanceAnnounced) << "the instances' boxes are reset";
  EXPECT_TRUE(fileMarked());
}

// An edit this small stays in the slider but not in the engine. The slider's value, not the stored
// one, then bounds its partner, which is why the messages below name 40.0008 and 2.0009 where the
// engine still holds 40 and 2.
TEST_F(SoundDialog, EditsWithinAThousandthWriteNothingButStillMoveTheOtherSlidersBound) {
  SoundPPImpl* sound = openPage();
  ASSERT_NE(sound, nullptr);
  QSignalSpy changed(sound, SIGNAL(objectChanged(J::Object)));
  typeInto(slider(*sound, "fssMaxDist_"), QStringLiteral("40.0008"));
  typeInto(slider(*sound, "fssMinDist_"), QStringLiteral("2.0009"));
  typeInto(slider(*sound, "fssFadeIn_"), QStringLiteral("0.5004"));
  // The edge of the tolerance: 1 minus 0.999 held as a float is about 0.00099999, just under a
  // thousandth.
  typeInto(slider(*sound, "fssFadeOut_"), QStringLiteral("0.999"));
  EXPECT_EQ(changed.count(), 0);
  EXPECT_FLOAT_EQ(buzz().range(), 40.0f);
  EXPECT_FLOAT_EQ(buzz().falloff(), 2.0f);
  EXPECT_FLOAT_EQ(buzz().fadeIn(), 0.5f);
  EXPECT_FLOAT_EQ(buzz().fadeOut(), 1.0f);
  EXPECT_FALSE(fileMarked());

  typeInto(slider(*sound, "fssMinDist_"), QStringLiteral("41"));
  EXPECT_EQ(lastMessage(), "Can't set value / Entered value 41 is bigger than max value 40.0008")
      << "the range edit bounded the falloff";
  // The falloff edit above set this lower bound. Without such an edit the range's minimum is 0,
  // which is how the previous test could type 1 below a falloff of 2.
  typeInto(slider(*sound, "fssMaxDist_"), QStringLiteral("2"));
  EXPECT_EQ(lastMessage(), "Can't set value / Entered value 2 is smaller than min value 2.0009");
  EXPECT_FLOAT_EQ(buzz().falloff(), 2.0f);
  EXPECT_FLOAT_EQ(buzz().range(), 40.0f);

  // A difference of 2 is written. The fade-in typed as 0.5004 above must not slip in with it, so
  // the stored one is still compared with 0.5.
  typeInto(slider(*sound, "fssFadeOut_"), QStringLiteral("3"));
  EXPECT_FLOAT_EQ(buzz().fadeOut(), 3.0f);
  EXPECT_FLOAT_EQ(buzz().fadeIn(), 0.5f) << "the other fade is kept";
  EXPECT_EQ(changed.count(), 1);
}

// Covers both ways a text can fail: a number outside the bounds and a text that is no number. Each
// must restore the field as well as leave the engine alone.
TEST_F(SoundDialog, TypedRangesThatAreNoDistanceAreRefusedAndChangeNothing) {
  SoundPPImpl* sound = openPage();
  ASSERT_NE(sound, nullptr);
  // A dialog's edits become one undo step per activation, so the count is compared only after
  // deactivate; an activation without a change must add none.
  activate(*dialog_);
  const int steps = history().undoCount();
  QSignalSpy changed(sound, SIGNAL(objectChanged(J::Object)));
  const struct {
    const char* typed;
    const char* message;
  } cases[] = {
      {"-5", "Can't set value / Entered value -5 is smaller than min value 0"},
      {"ten", "Can't set value / Entered value ten is not a number"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.typed);
    typeInto(slider(*sound, "fssMaxDist_"), QString::fromUtf8(test.typed));
    EXPECT_EQ(lastMessage(), test.message);
    EXPECT_FLOAT_EQ(buzz().range(), 40.0f);
    EXPECT_FLOAT_EQ(sound->fssMaxDist_->value(), 40.0f) << "the field shows the range again";
  }
  deactivate();
  EXPECT_EQ(changed.count(), 0);
  EXPECT_FALSE(fileMarked());
  EXPECT_EQ(history().undoCount(), steps);
}

// Setting and clearing take the same way: an invalid object stands for no effect, and each of the
// two selections sends one objectChanged and one childrenChanged, hence 2 of both.
TEST_F(SoundDialog, TheEffectIsSetAndClearedAndTellsTheTree) {
  SoundPPImpl* sound = openPage();
  ASSERT_NE(sound, nullptr);
  const J::AudioEffect echo = J::AudioEffect::find("echo");
  ASSERT_TRUE(echo.valid());
  QSignalSpy changed(sound, SIGNAL(objectChanged(J::Object)));
  QSignalSpy children(dialog_, &JEditor::JPropsDlg::childrenChanged);
  sound->comboEffect_->setSelection(echo);
  EXPECT_TRUE(buzz().effectOverride() == echo);
  sound->comboEffect_->setSelection(J::Object());
  EXPECT_FALSE(buzz().effectOverride().valid());
  EXPECT_EQ(changed.count(), 2);
  EXPECT_EQ(children.count(), 2) << "the dialog passes its page's childrenChanged on";
}

// Each clip but ALARM breaks one condition and meets the others, so a filter that is dropped shows
// up as an extra button. PICTURE, for one, holds a good WAV and is kept out by its mime type
// alone, while NOISE has the right type and unreadable bytes.
TEST_F(SoundDialog, AddOffersExactlyTheStoredSingleVoiceAudioClipsNotYetUsed) {
  const struct {
    const char* name;
    const char* mimeType;
    QByteArray bytes;
  } clips[] = {
      {"ALARM", "audio/x-wav", pcmWav(22050, 16, 1, 2205)},
      {"__HIDDEN", "audio/x-wav", pcmWav(8000, 16, 1, 800)},
      {"PICTURE", "image/png", pcmWav(8000, 16, 1, 800)},
      {"NOISE", "audio/x-wav", QByteArray("RIFF, but no wave")},
      {"DUET", "audio/x-wav", pcmWav(8000, 16, 2, 800)},
  };
  for (const auto& clip : clips) ASSERT_TRUE(clipWithBytes(clip.name, clip.mimeType, clip.bytes, database_).valid());
  // Held to the end of the test and checked there, so that its absence from the choices comes from
  // the filter and not from the clip being gone.
  const J::Clip inMemory = J::Clip::create(nullptr, "audio/x-wav", J::Database::transient());
  SoundPPImpl* sound = openPage();
  ASSERT_NE(sound, nullptr);
  QStringList signalOrder;
  QObject::connect(dialog_, &JEditor::JPropsDlg::objectChanged, [&] { signalOrder.append("objectChanged"); });
  QObject::connect(dialog_, &JEditor::JPropsDlg::childrenChanged, [&] { signalOrder.append("childrenChanged"); });

  // The answer has to be set before the click, because the question is asked and answered while
  // the click is handled.
  prompter_->answerText({QStringLiteral("BELL")});
  click(*sound->btnAdd_);
  ASSERT_FALSE(prompter_->questions().empty());
  const JEditor::ScriptedPrompter::Question& asked = prompter_->questions().back();
  EXPECT_EQ(asked.caption, "Select audio clip to add");
  EXPECT_EQ(asked.text, "Select Clip");
  EXPECT_EQ(asked.buttons, (QStringList{"ALARM", "BELL"}))
      << "not the used, internal, image, unreadable, stereo or in-memory ones";
  EXPECT_EQ(positionsOf(buzz()), (std::vector<std::string>{"BEEP", "BOOP", "BELL"}));
  EXPECT_EQ(columnTexts(list(*sound), 1), (QStringList{"BEEP", "BOOP", "BELL"}));
  EXPECT_EQ(signalOrder, (QStringList{"objectChanged", "childrenChanged"}));

  // An empty answer cancels. The question is still asked, now without BELL, which the sound has
  // come to use.
  prompter_->answerText({});
  click(*sound->btnAdd_);
  EXPECT_EQ(prompter_->questions().back().buttons, QStringList{"ALARM"});
  EXPECT_EQ(positionsOf(buzz()).size(), 3u) << "cancelled";
  EXPECT_TRUE(inMemory.valid());
}

// The scripted answer need not be among the buttons offered, so it can play a clip that disappears
// between the question and the choice. The page must look the name up again before it adds
// anything.
TEST_F(SoundDialog, AChosenClipThatIsGoneIsReportedAndNothingIsAdded) {
  SoundPPImpl* sound = openPage();
  ASSERT_NE(sound, nullptr);
  prompter_->answerText({QStringLiteral("VANISHED")});
  click(*sound->btnAdd_);
  EXPECT_EQ(lastMessage(), "Can't find clip / Can't locate audio clip 'VANISHED'");
  EXPECT_EQ(positionsOf(buzz()).size(), 2u);
  EXPECT_FALSE(fileMarked());
}

// Positions are then BEEP, BOOP, BEEP, BELL. Removing row 2 by its clip name would hit position 0
// first; the row's index must decide. The emptied position stays in the sound as "", and the list
// leaves it out, so BELL is still shown at 3 and later removals hit the right place.
TEST_F(SoundDialog, RemoveEmptiesTheSelectedRowsOwnPositionEvenWhenAnEarlierOnePlaysTheSameClip) {
  J::Sound sound = buzz();
  J::SampleIterator adding = sound.samples();
  // add appends at the end wherever the iterator stands, and it is done before the page opens so
  // that the first load lists the new samples.
  adding.add(J::Sample(J::Clip::find("BEEP", "audio")));
  adding.add(J::Sample(J::Clip::find("BELL", "audio")));
  SoundPPImpl* page = openPage();
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(columnTexts(list(*page), 1), (QStringList{"BEEP", "BOOP", "BEEP", "BELL"}));
  QSignalSpy children(page, SIGNAL(childrenChanged(J::Object)));
  ASSERT_TRUE(selectIndex(list(*page), 2));
  ASSERT_TRUE(page->btnRemove_->isEnabled());
  click(*page->btnRemove_);
  EXPECT_EQ(positionsOf(sound), (std::vector<std::string>{"BEEP", "BOOP", "", "BELL"}));
  EXPECT_EQ(columnTexts(list(*page), 0), (QStringList{"0", "1", "3"})) << "the rows keep their positions";
  EXPECT_EQ(children.count(), 1);
  EXPECT_FALSE(page->btnRemove_->isEnabled()) << "nothing is selected after the refill";
}

// Eleven samples are needed for an index of two digits: as text, 10 would come right after 1. One
// frame at 16000 lasts 0.0000625 s, shown as 6.25e-05, which as text would sort behind 0.249977.
TEST_F(SoundDialog, RowsSortByNumberForNumbersAndByTextForNames) {
  ASSERT_TRUE(clipWithBytes("TICK", "audio/x-wav", pcmWav(16000, 16, 1, 1), database_).valid());
  J::SampleIterator adding = buzz().samples();
  for (int more = 0; more < 8; ++more) adding.add(J::Sample(J::Clip::find("BEEP", "audio")));
  adding.add(J::Sample(J::Clip::find("TICK", "audio")));
  SoundPPImpl* sound = openPage();
  ASSERT_NE(sound, nullptr);
  QTreeWidget& samples = list(*sound);
  samples.sortByColumn(0, Qt::AscendingOrder);
  EXPECT_EQ(columnTexts(samples, 0), (QStringList{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
  samples.sortByColumn(2, Qt::AscendingOrder);
  const QStringList durations = columnTexts(samples, 2);
  EXPECT_EQ(durations.front(), "6.25e-05") << "by value, not as text";
  EXPECT_EQ(durations.back(), "0.249977");
  samples.sortByColumn(1, Qt::AscendingOrder);
  const QStringList names = columnTexts(samples, 1);
  EXPECT_EQ(names.front(), "BEEP");
  EXPECT_EQ(names.back(), "TICK");
  // Nine BEEPs, the first and the eight added, fill places 0 to 8, so BOOP comes at 9 and TICK at
  // 10.
  EXPECT_EQ(names.at(9), "BOOP");
  // As text, 8000 would lead the descending order; by number 16000 does.
  samples.sortByColumn(3, Qt::DescendingOrder);
  EXPECT_EQ(columnTexts(samples, 3).front(), "16000");
}

TEST_F(SoundDialog, PlayNeedsARowAndAClipAndEachPathLeavesNoPreviewBehind) {
  SoundPPImpl* sound = openPage();
  ASSERT_NE(sound, nullptr);
  // Calls the slot directly: without a selected row the button is disabled and a click would not
  // reach it.
  ASSERT_TRUE(QMetaObject::invokeMethod(sound, "onPlayClicked"));
  EXPECT_EQ(lastMessage(), "Can't play / Select a Sample to play.");
  EXPECT_FALSE(sound->preview().valid());

  QTreeWidget& samples = list(*sound);
  ASSERT_TRUE(selectIndex(samples, 0));
  click(*sound->btnPlay_);
  // A handle of its own, kept across the next Play: preview() then returns the new sound, while
  // this one turns invalid once the old sound is destroyed.
  const J::SimpleSound first = sound->preview();
  ASSERT_TRUE(first.valid()) << "a preview sound plays the row's sample";
  EXPECT_FALSE(first.isPersistent());
  EXPECT_EQ(std::string(static_cast<const char*>(first.sample().clipName())), "BEEP");
  // The preview takes over the fades of the sound being edited, 0.5 and 1.
  EXPECT_FLOAT_EQ(first.fadeIn(), 0.5f);
  EXPECT_FLOAT_EQ(first.fadeOut(), 1.0f);
  EXPECT_FALSE(first.playing()) << "the editor's tests run with the sound output off";
  click(*sound->btnPlay_);
  EXPECT_FALSE(first.valid()) << "a second Play starts a new preview";
  const J::SimpleSound second = sound->preview();
  ASSERT_TRUE(second.valid());

  sound->chkLooping_->setChecked(true);
  click(*sound->btnPlay_);
  EXPECT_FALSE(second.valid());
  EXPECT_FALSE(sound->btnPlay_->isEnabled()) << "a looping preview plays until stopped";
  J::SimpleSound looping = sound->preview();
  click(*sound->btnStop_);
  EXPECT_FALSE(looping.valid());
  EXPECT_FALSE(sound->preview().valid());
  EXPECT_TRUE(sound->btnPlay_->isEnabled());

  // Ways to end a preview other than Stop or another Play. Remove has to be the last: it empties
  // position 0, which every round selects first.
  const struct {
    const char* path;
    std::function<void()> leave;
  } paths[] = {
      {"selection", [&] { selectIndex(samples, 1); }},
      {"Add", [&] {
         prompter_->answerText({});
         click(*sound->btnAdd_);
       }},
      {"Remove", [&] { click(*sound->btnRemove_); }},
  };
  for (const auto& path : paths) {
    SCOPED_TRACE(path.path);
    ASSERT_TRUE(selectIndex(samples, 0));
    click(*sound->btnPlay_);
    // Taken before leaving, since afterwards preview() can no longer tell whether the old sound
    // was destroyed or merely let go of.
    const J::SimpleSound playing = sound->preview();
    ASSERT_TRUE(playing.valid());
    path.leave();
    EXPECT_FALSE(playing.valid());
    EXPECT_FALSE(sound->preview().valid());
  }
}

// A sample keeps its clip's name after the clip is destroyed, so the row is still listed and
// selectable, with duration 0 and no mime type. Play stays enabled for it and reports the lack
// when pressed.
TEST_F(SoundDialog, ASampleWhoseClipIsGoneShowsNoMimeTypeAndDoesNotPlay) {
  J::Clip boop = J::Clip::find("BOOP", "audio");
  boop.destroy();
  SoundPPImpl* sound = openPage();
  ASSERT_NE(sound, nullptr);
  QTreeWidget& samples = list(*sound);
  ASSERT_EQ(columnTexts(samples, 1), (QStringList{"BEEP", "BOOP"}));
  EXPECT_EQ(columnTexts(samples, 6), (QStringList{"audio/x-wav", ""}));
  EXPECT_EQ(columnTexts(samples, 2), (QStringList{"0.1", "0"}));
  ASSERT_TRUE(selectIndex(samples, 1));
  click(*sound->btnPlay_);
  EXPECT_EQ(lastMessage(), "Can't play / Can't find clip for sample");
  EXPECT_FALSE(sound->preview().valid());
}

TEST_F(SoundDialog, NoPreviewOutlivesItsPageWhenTheSoundIsDeletedOrItsFileCloses) {
  // Deletion comes first because undo brings the sound back for the second round; closing the file
  // leaves nothing to reopen, so the loop ends there.
  for (const char* ending : {"the sound deleted", "its file closed"}) {
    SCOPED_TRACE(ending);
    SoundPPImpl* sound = openPage();
    ASSERT_NE(sound, nullptr);
    // Turns null when the dialog is destroyed, which the plain dialog_ does not.
    QPointer<JEditor::JPropsDlg> dialog = dialog_;
    ASSERT_TRUE(selectIndex(list(*sound), 0));
    // A looping preview plays until stopped, so its end below has to come from the page going
    // away.
    sound->chkLooping_->setChecked(true);
    click(*sound->btnPlay_);
    const J::SimpleSound preview = sound->preview();
    ASSERT_TRUE(preview.valid());
    // Compared as a std::string so that the texts count and not the addresses of the two literals.
    if (std::string(ending) == "its file closed") {
      handler().removeItem(handler().item(0));
    } else {
      ASSERT_TRUE(tool()->deleteObject(buzz()));
    }
    settle();
    EXPECT_TRUE(dialog.isNull());
    EXPECT_FALSE(preview.valid());
    if (handler().itemCount() == 0) break;
    history().undo();
    settle();
  }
}

using ReadOnlySoundDialog = SoundPageTest;

// Playing is allowed here because the preview is a separate, non-persistent sound and changes
// nothing in the file opened for reading.
TEST_F(ReadOnlySoundDialog, TheEditorsAddAndRemoveAreDisabledWhileThePlayerWorks) {
  ASSERT_TRUE(openSoundScene("read"));
  JEditor::JPropsDlg* dialog = openFromTree(QStringLiteral("J Data/Reusable assets/Sounds/buzz"));
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(dialog->readOnly());
  SoundPPImpl* sound = soundPage(*dialog);
  ASSERT_NE(sound, nullptr);
  // The list's type is spelled out because the members are pointers to different widget classes,
  // from which no common type would be deduced.
  for (QWidget* editor : std::initializer_list<QWidget*>{sound->fssMinDist_, sound->fssMaxDist_, sound->fssFadeIn_,
                                                         sound->fssFadeOut_, sound->btnAdd_, sound->btnRemove_}) {
    EXPECT_FALSE(editor->isEnabled()) << editor->objectName();
  }
  EXPECT_FALSE(widget<QWidget>(*sound->comboEffect_, "combo_")->isEnabled());
  // In an editable dialog selecting a row enables Remove; here the selection must enable only Play
  // and looping.
  ASSERT_TRUE(selectIndex(*sound->listSamples_, 1));
  EXPECT_FALSE(sound->btnRemove_->isEnabled());
  EXPECT_TRUE(sound->chkLooping_->isEnabled());
  EXPECT_TRUE(sound->btnStop_->isEnabled());
  ASSERT_TRUE(sound->btnPlay_->isEnabled());
  click(*sound->btnPlay_);
  EXPECT_TRUE(sound->preview().valid());
  click(*sound->btnStop_);
  EXPECT_FALSE(sound->preview().valid());
}

}  // namespace
}  // namespace JDataTest
