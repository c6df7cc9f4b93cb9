// Simple sounds and audio effects in the scene-data tree over the sample database with two audio clips
// imported by the data shell: a simple sound's children, the two snapshots over tables of writes (fades, the
// sample emptied with one signal, sample and effect together, names gone meanwhile keeping the link, effect
// numbers and their one parameter), copies of each, and the deletion lists of both with undo giving the users
// their links back.
#include <QtTest/QSignalSpy>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>

#include <functional>

#include "audio_effect/audio_effect_builder.h"
#include "audio_effect/audio_effect_data.h"
#include "common/references.h"
#include "jemanager/history_manager.h"
#include "jemanager/manager.h"
#include "jemanager/scripted_prompter.h"
#include "jserver/audio_effect.h"
#include "jserver/clip.h"
#include "jserver/environment.h"
#include "jserver/simple_sound.h"
#include "jserver/sound.h"
#include "jserver/sound_instance.h"
#include "simple_sound/simple_sound_builder.h"
#include "simple_sound/simple_sound_data.h"
#include "sound_test_support.h"

namespace JDataTest {
namespace {

J::Clip clip(const char* name) { return J::Clip::find(name, nullptr); }

// Keeps the order of the vector, because the tests compare the order of children as well as their
// names. The overload below does the same for deletion lists, which hold objects instead of
// concepts.
QStringList namesOf(const Utils::Vector<J::Concept>& concepts) {
  QStringList names;
  for (unsigned int index = 0; index < concepts.count(); ++index) {
    names.append(QString::fromUtf8(static_cast<const char*>(concepts[index].name())));
  }
  return names;
}

QStringList namesOf(const Utils::Vector<J::Object>& objects) {
  QStringList names;
  for (unsigned int index = 0; index < objects.count(); ++index) {
    names.append(QString::fromUtf8(static_cast<const char*>(objects[index].name())));
  }
  return names;
}

// Reads the clip name held by the sample instead of looking the clip up, so the result can still
// be compared after the clip has been destroyed.
QString sampleName(const J::SimpleSound& sound) {
  return QString::fromUtf8(static_cast<const char*>(sound.sample().clipName()));
}

// The sound starts without a sample or an effect set by the fixture. There are two effects so that
// a change from one to another can be told from a link that was merely set or cleared.
class SimpleSoundObjects : public SoundScene {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SoundScene::SetUp());
    if (IsSkipped()) return;
    ASSERT_TRUE((database_ = openSampleWithTones()).valid());
    ASSERT_TRUE(clip("TONE").valid() && clip("CHIME").valid());
    echo_ = J::AudioEffect::create("echo", database_);
    hall_ = J::AudioEffect::create("hall reverb", database_);
    sound_ = J::SimpleSound::create("ambience", database_);
    air_ = J::Environment::find("hall air");
    ASSERT_TRUE(echo_.valid() && hall_.valid() && sound_.valid() && air_.valid());
  }

  JEditor::SimpleSoundBuilder& simpleSounds() { return JEditor::SimpleSoundBuilder::instance(); }
  JEditor::AudioEffectBuilder& effects() { return JEditor::AudioEffectBuilder::instance(); }
  JEditor::HistoryManager& history() { return *JEditor::Manager::instance()->historyManager(); }

  // Has to be called before the call that opens the name form, since it only leaves an answer for
  // the prompter to run. Each object created through a builder needs its own answer first.
  void answerName(const QString& name) {
    // The name is captured by copy, because the answer runs after this function has returned and a
    // reference could be gone by then.
    prompter_->answerForm([name](QDialog& form) {
      form.findChild<QLineEdit*>(QStringLiteral("edtName_"))->setText(name);
      form.accept();
      return int(QDialog::Accepted);
    });
  }

  J::Database database_;
  J::AudioEffect echo_;
  J::AudioEffect hall_;
  J::SimpleSound sound_;
  J::Environment air_;
};

TEST_F(SimpleSoundObjects, ASimpleSoundsChildrenAreItsStoredAudioClipThenItsStoredEffect) {
  EXPECT_EQ(simpleSounds().children(sound_).count(), 0u) << "no sample, no effect";
  sound_.setSample(J::Sample(clip("TONE")));
  sound_.setAudioEffect(echo_);
  // Children are listed under their reference names, so the expected values come from
  // referenceName() and not from the plain names.
  const QStringList both{JEditor::referenceName(clip("TONE")), JEditor::referenceName(echo_)};
  EXPECT_EQ(namesOf(simpleSounds().children(sound_)), both);

  // The sound itself takes a clip of any type as its sample, so leaving out the picture is the
  // work of children(). The snapshot below must still record it, or restoring would lose the link.
  sound_.setSample(J::Sample(clip("PLANKS_1")));
  EXPECT_EQ(namesOf(simpleSounds().children(sound_)), QStringList{JEditor::referenceName(echo_)})
      << "a picture clip is no child";
  JEditor::SimpleSoundData withPicture;
  withPicture.read(sound_, false);
  EXPECT_EQ(withPicture.sampleClip(), JEditor::referenceName(clip("PLANKS_1"))) << "the snapshot keeps any clip";

  // An effect without a name in the transient database cannot be found again by name. It is
  // therefore no child, and the snapshot records an empty name for it.
  const J::AudioEffect temporary = J::AudioEffect::create(nullptr, J::Database::transient());
  ASSERT_TRUE(temporary.valid());
  sound_.setSample(J::Sample(clip("TONE")));
  sound_.setAudioEffect(temporary);
  EXPECT_EQ(namesOf(simpleSounds().children(sound_)), QStringList{JEditor::referenceName(clip("TONE"))})
      << "a temporary effect is no child";
  JEditor::SimpleSoundData withTemporary;
  withTemporary.read(sound_, false);
  EXPECT_EQ(withTemporary.audioEffect(), "");

  const J::SimpleSound loose = J::SimpleSound::create(nullptr, J::Database::transient());
  // The setter needs a handle that is not const, so it is called on a temporary copy. Both handles
  // stand for the same object, and the link is therefore set on loose as well.
  J::SimpleSound(loose).setAudioEffect(echo_);
  // The linked effect is a stored one, so the empty list can only come from the sound being
  // temporary.
  EXPECT_EQ(simpleSounds().children(loose).count(), 0u) << "a simple sound that is not stored shows nothing";
  EXPECT_EQ(effects().children(echo_).count(), 0u) << "an effect is a leaf";
}

// Each case records the sound, changes it, and lets the snapshot write the recorded state back.
// The write has to report whether it changed anything and must leave nothing for a second write to
// do.
TEST_F(SimpleSoundObjects, TheSimpleSoundSnapshotWritesWhatChangedWithOneSignalForSampleAndEffect) {
  // The last case destroys this clip and nothing makes it again, so that case has to stay last
  // among those that need it.
  J::Clip doomed = J::Clip::create("DOOMED", "audio/x-wav", database_);
  ASSERT_TRUE(doomed.valid());
  // A case expects written to be false either because the change lies within the tolerance or
  // because the recorded name no longer leads to an object. For the volume, -5.9995 is 0.0005 from
  // -6 and is left alone, while -5.998 is 0.002 away and is written back.
  struct Case {
    const char* what;
    std::function<void(J::SimpleSound&)> before;  // the state the snapshot records
    std::function<void(J::SimpleSound&)> change;  // what happens to the sound after
    bool written;
    int childSignals;
  };
  const Case cases[] = {
      {"volume within the tolerance", [](J::SimpleSound&) {}, [](J::SimpleSound& s) { s.setVolume(-6.0f + 0.0005f); },
       false, 0},
      {"volume beyond it", [](J::SimpleSound&) {}, [](J::SimpleSound& s) { s.setVolume(-6.0f + 0.002f); }, true, 0},
      {"fade-in only", [](J::SimpleSound& s) { s.setFade(2.0f, 3.0f); },
       [](J::SimpleSound& s) { s.setFade(5.0f, 3.0f); }, true, 0},
      {"fade-out only", [](J::SimpleSound& s) { s.setFade(2.0f, 3.0f); },
       [](J::SimpleSound& s) { s.setFade(2.0f, 7.0f); }, true, 0},
      {"the sample emptied", [](J::SimpleSound&) {}, [](J::SimpleSound& s) { s.setSample(J::Sample(clip("TONE"))); },
       true, 1},
      {"sample and effect together",
       [this](J::SimpleSound& s) {
         s.setSample(J::Sample(clip("TONE")));
         s.setAudioEffect(echo_);
       },
       [this](J::SimpleSound& s) {
         // Both links differ from the recorded ones here, yet the case expects one signal, not
         // two: the children are announced once for the whole write.
         s.setSample(J::Sample(clip("CHIME")));
         s.setAudioEffect(hall_);
       },
       true, 1},
      {"the effect cleared", [](J::SimpleSound&) {}, [this](J::SimpleSound& s) { s.setAudioEffect(echo_); }, true, 1},
      {"the effect renamed away", [this](J::SimpleSound& s) { s.setAudioEffect(echo_); },
       [this](J::SimpleSound&) { echo_.rename("echo renamed"); }, false, 0},
      {"the clip gone", [&doomed](J::SimpleSound& s) { s.setSample(J::Sample(doomed)); },
       [&doomed](J::SimpleSound&) { doomed.destroy(); }, false, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    // One case renames the effect, so its name is restored on every pass. The resets below
    // likewise give each case the same start: volume -6, no fades, no sample and no effect.
    echo_.rename("echo");
    sound_.setVolume(-6.0f);
    sound_.setFade(0.0f, 0.0f);
    sound_.setSample(J::Sample());
    sound_.setAudioEffect(J::AudioEffect());
    test.before(sound_);
    // The expected values are read from the sound after the case's own preparation, so the table
    // needs no columns for them.
    const float fadeIn = sound_.fadeIn();
    const float fadeOut = sound_.fadeOut();
    const QString sample = sampleName(sound_);
    const J::AudioEffect effect = sound_.audioEffect();
    JEditor::SimpleSoundData recorded;
    recorded.read(sound_, false);
    test.change(sound_);

    // The spy is attached after reading and after the change, so it counts only the signals sent
    // by the write.
    QSignalSpy children(&recorded, &JEditor::JObjectData::childrenChanged);
    EXPECT_EQ(recorded.write(sound_, false), test.written);
    EXPECT_EQ(children.count(), test.childSignals);
    // The margin is needed by the first case, which rightly leaves the volume at -5.9995.
    EXPECT_NEAR(sound_.volume(), -6.0f, 0.001f);
    EXPECT_FLOAT_EQ(sound_.fadeIn(), fadeIn);
    // Both fades are set by one call, so restoring only the fade-in still has to pass the right
    // fade-out. With 2 and 3 recorded and 5 and 3 found, the result must be 2 and 3.
    EXPECT_FLOAT_EQ(sound_.fadeOut(), fadeOut) << "the fade not recorded as changed is kept";
    // When the clip is gone the sound still holds its name, and the write must leave it there
    // instead of emptying the sample.
    EXPECT_EQ(sampleName(sound_), sample) << "the recorded sample, or the one kept when its clip is gone";
    EXPECT_EQ(sound_.audioEffect(), effect) << "the recorded effect, or the one kept when its name is gone";
    // This also covers the names that are gone: a recorded link that cannot be restored must not
    // be reported as a change again and again.
    EXPECT_FALSE(recorded.write(sound_, false)) << "nothing left to change";
  }

  JEditor::SimpleSoundData left;
  left.read(sound_, false);
  JEditor::SimpleSoundData right;
  // The last case left the fades at zero, so the sum is exactly the float 0.001. From a start such
  // as 2.0 it would be rounded and could land on either side of the tolerance.
  sound_.setFade(sound_.fadeIn() + 0.001f, sound_.fadeOut());
  right.read(sound_, false);
  EXPECT_TRUE(left.equals(right)) << "a difference of exactly the tolerance is none";
  // The fades still differ only by the tolerance, so the new sample alone has to make the
  // snapshots unequal.
  sound_.setSample(J::Sample(clip("CHIME")));
  right.read(sound_, false);
  EXPECT_FALSE(left.equals(right));
}

TEST_F(SimpleSoundObjects, TheEffectSnapshotKeepsTheOneParameterItsNumberUsesAndWritesTheNumberFirst) {
  // Number 1 uses the float at (0, 0), number 3 the integer at (1, 0), and number 0 neither. The
  // value a number does not use is expected to be read as zero.
  struct Case {
    unsigned int number;
    float floatValue;  // set as parameter (0, 0)
    int intValue;      // set as parameter (1, 0)
    float readFloat;
    int readInt;
  };
  // The audio components know no effect 2: none, 0, stands for a number without a parameter.
  for (const Case& test : {Case{1, 1.5f, 0, 1.5f, 0}, Case{0, 0.0f, 0, 0.0f, 0}, Case{3, 0.0f, 7, 0.0f, 7}}) {
    SCOPED_TRACE(test.number);
    ASSERT_EQ(echo_.setEffect(test.number), 0u);
    // A zero in the table means that the parameter is not set at all, so only the one belonging to
    // the effect number is touched.
    if (test.floatValue != 0.0f) echo_.setFloatEffectParameter(0, 0, test.floatValue);
    if (test.intValue != 0) echo_.setIntEffectParameter(1, 0, test.intValue);
    JEditor::AudioEffectData recorded;
    recorded.read(echo_, false);
    EXPECT_EQ(recorded.effect(), test.number);
    EXPECT_EQ(recorded.floatParam(), test.readFloat);
    EXPECT_EQ(recorded.intParam(), test.readInt);
    EXPECT_FALSE(recorded.write(echo_, false)) << "nothing to change";

    // The target starts with number 1 and the value 9, which matches no recorded state. For number
    // 1 only the parameter differs, 9 against 1.5, so that difference alone must cause a write;
    // the other cases change the number.
    J::AudioEffect target = J::AudioEffect::create(nullptr, J::Database::transient());
    ASSERT_EQ(target.setEffect(1), 0u);
    target.setFloatEffectParameter(0, 0, 9.0f);
    EXPECT_TRUE(recorded.write(target, true));
    EXPECT_EQ(target.effect(), test.number);
    // Only the parameter that the number uses is checked on the target. Number 0 has none, so
    // neither branch runs for it.
    if (test.number == 1) {
      EXPECT_EQ(target.floatEffectParameter(0, 0), test.readFloat);
    }
    if (test.number == 3) {
      // The target held number 1 before the write, so this value is read on a number that the same
      // write has just set.
      EXPECT_EQ(target.intEffectParameter(1, 0), test.readInt) << "set on the new number";
    }
    EXPECT_FALSE(recorded.write(target, true));

    // The number goes into the name because the copies stay in the database and each pass needs a
    // name of its own.
    answerName(QStringLiteral("echo copy %1").arg(test.number));
    // The first argument is the object to copy. The builder then asks for the name of the copy,
    // which the answer above supplies.
    const J::AudioEffect copy = J::AudioEffect::cast(effects().createObject(echo_, J::Object()));
    ASSERT_TRUE(copy.valid());
    EXPECT_TRUE(copy.isPersistent());
    EXPECT_EQ(copy.effect(), test.number);
    // On the copy both parameters are read for each number, so an unused one must come out as
    // zero.
    EXPECT_EQ(copy.floatEffectParameter(0, 0), test.readFloat);
    EXPECT_EQ(copy.intEffectParameter(1, 0), test.readInt);
  }
  JEditor::AudioEffectData left;
  left.read(echo_, false);
  JEditor::AudioEffectData right;
  right.read(echo_, false);
  EXPECT_TRUE(left.equals(right));
  // The loop ended with number 3 and the integer 7, so changing it to 8 leaves that parameter as
  // the only difference between the two snapshots.
  echo_.setIntEffectParameter(1, 0, 8);
  right.read(echo_, false);
  EXPECT_FALSE(left.equals(right)) << "another integer parameter";
}

TEST_F(SimpleSoundObjects, ACopyOfASimpleSoundKeepsSampleEffectVolumeAndFades) {
  sound_.setSample(J::Sample(clip("CHIME")));
  sound_.setAudioEffect(echo_);
  sound_.setVolume(-9.0f);
  sound_.setFade(1.0f, 2.5f);
  answerName("ambience copy");
  const J::SimpleSound copy = J::SimpleSound::cast(simpleSounds().createObject(sound_, J::Object()));
  ASSERT_TRUE(copy.valid());
  // The copy has to land in the database of the original, although the call names no database.
  EXPECT_EQ(J::Database::find(copy), database_);
  EXPECT_EQ(sampleName(copy), "CHIME");
  // The copy shares the effect itself; no second effect is made.
  EXPECT_EQ(copy.audioEffect(), echo_);
  EXPECT_FLOAT_EQ(copy.volume(), -9.0f);
  EXPECT_FLOAT_EQ(copy.fadeIn(), 1.0f);
  EXPECT_FLOAT_EQ(copy.fadeOut(), 2.5f);

  answerName("quiet");
  // An invalid source means a new sound instead of a copy, so it must not take over the sample of
  // the sound copied before.
  const J::SimpleSound fresh = J::SimpleSound::cast(simpleSounds().createObject(J::Object(), J::Object()));
  ASSERT_TRUE(fresh.valid());
  EXPECT_FALSE(fresh.sample().valid());
  // A rejected form must give an invalid handle, which callers have to expect from createObject().
  prompter_->answerForm([](QDialog&) { return int(QDialog::Rejected); });
  EXPECT_FALSE(simpleSounds().createObject(J::Object(), J::Object()).valid()) << "cancelled";
}

TEST_F(SimpleSoundObjects, DeletingASimpleSoundListsItsEnvironmentsAndUndoGivesThemItBack) {
  const J::Environment cellar = J::Environment::create("cellar air", database_);
  ASSERT_TRUE(cellar.valid());
  J::Environment(cellar).setAmbientSound(sound_);
  air_.setAmbientSound(sound_);
  // The effect is a second link on the same environment, set so that the check after undo can show
  // that only the ambient sound was touched.
  air_.setAudioEffect(hall_);
  const J::SimpleSound unused = J::SimpleSound::create("unused", database_);
  Utils::Vector<J::Object> affected;
  QString reason;
  // Being in use does not forbid a deletion: the answer is true for the used sound as well, and
  // its users are only reported in the list, with no reason given.
  EXPECT_TRUE(simpleSounds().canDestroy(unused, affected, reason));
  EXPECT_EQ(affected.count(), 0u);
  EXPECT_TRUE(simpleSounds().canDestroy(sound_, affected, reason));
  QStringList listed = namesOf(affected);
  // The names are sorted because the order among environments is not what this test is about.
  listed.sort();
  EXPECT_EQ(listed, (QStringList{"cellar air", "hall air"}));
  EXPECT_TRUE(reason.isEmpty());

  // Deleting through the tool instead of destroying the object directly is what puts the step into
  // the history, so it can be undone.
  ASSERT_TRUE(tool()->deleteObject(sound_, 0, 0));
  EXPECT_FALSE(J::SimpleSound::find("ambience").valid());
  EXPECT_FALSE(air_.ambientSound().valid());
  EXPECT_TRUE(air_.valid() && cellar.valid()) << "the users stay";
  history().undo();
  // The sound is looked up again by name after the undo, so the checks do not depend on the handle
  // from before the deletion.
  const J::SimpleSound back = J::SimpleSound::find("ambience");
  ASSERT_TRUE(back.valid());
  EXPECT_EQ(air_.ambientSound(), back) << "the link returns with the sound";
  EXPECT_EQ(cellar.ambientSound(), back);
  EXPECT_EQ(air_.audioEffect(), hall_) << "nothing else of the user changed";
  // Redo has to clear the link again together with the sound, not just remove the object.
  history().redo();
  EXPECT_FALSE(J::SimpleSound::find("ambience").valid());
  EXPECT_FALSE(air_.ambientSound().valid());
}

TEST_F(SimpleSoundObjects, DeletingAnEffectListsEveryUserInOrderKeepsThemAndUndoGivesThemTheirLinks) {
  // Together with the environment and the simple sound of the fixture, these objects cover five
  // kinds of user of one effect. Two microphones in different groups make it possible to check
  // that each returns to its own place.
  const J::Sound sound = J::Sound::create("S1", database_);
  J::SoundInstance placed = J::SoundInstance::create("S1 here", sound, group("plinth"), database_);
  J::Microphone first = J::Microphone::create("ear one", group("plinth"), database_);
  J::Microphone second = J::Microphone::create("ear two", group("viewpoint"), database_);
  ASSERT_TRUE(sound.valid() && placed.valid() && first.valid() && second.valid());
  J::Sound(sound).setEffectOverride(echo_);
  air_.setAudioEffect(echo_);
  sound_.setAudioEffect(echo_);
  placed.setEffectOverride(echo_);
  first.setEffectOverride(echo_);
  second.setEffectOverride(echo_);
  // These objects were made directly in the engine, so the tool has to be told about them before
  // it deletes anything that they use. The conversions give the list a single element type.
  for (const J::Object& made : {J::Object(placed), J::Object(first), J::Object(second)}) {
    tool()->objectCreated(made, false);
  }

  Utils::Vector<J::Object> affected;
  QString reason;
  EXPECT_TRUE(effects().canDestroy(hall_, affected, reason));
  EXPECT_EQ(affected.count(), 0u) << "an effect used by none";
  EXPECT_TRUE(effects().canDestroy(echo_, affected, reason));
  // This list is compared unsorted, because the order by kind is part of what is tested: hall air
  // is the environment, ambience the simple sound, S1 the sound and S1 here its instance, followed
  // by both microphones.
  EXPECT_EQ(namesOf(affected), (QStringList{"hall air", "ambience", "S1", "S1 here", "ear one", "ear two"}))
      << "environments, simple sounds, sounds, sound instances, microphones";

  ASSERT_TRUE(tool()->deleteObject(echo_, 0, 0));
  EXPECT_FALSE(J::AudioEffect::find("echo").valid());
  // The handles made before the deletion must still be valid, which shows that the users were kept
  // and not removed and made again.
  ASSERT_TRUE(placed.valid() && first.valid() && second.valid()) << "instances that only use the effect stay";
  EXPECT_FALSE(air_.audioEffect().valid()) << "the environment let go of it";

  history().undo();
  const J::AudioEffect back = J::AudioEffect::find("echo");
  ASSERT_TRUE(back.valid());
  EXPECT_EQ(air_.audioEffect(), back);
  EXPECT_EQ(sound_.audioEffect(), back);
  EXPECT_EQ(sound.effectOverride(), back);
  EXPECT_EQ(placed.effectOverride(), back);
  EXPECT_EQ(first.effectOverride(), back);
  EXPECT_EQ(second.effectOverride(), back);
  // The undo must restore the effect links without moving the microphones, so their groups are
  // checked as well.
  EXPECT_EQ(first.group(), group("plinth"));
  EXPECT_EQ(second.group(), group("viewpoint"));
}

}  // namespace
}  // namespace JDataTest
