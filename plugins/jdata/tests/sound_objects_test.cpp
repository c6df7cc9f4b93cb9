// Sounds and sound instances in the scene-data tree over the sample database with two audio clips imported
// by the data shell: a sound's children, the two snapshots over tables of writes (tolerance edges, fades,
// the override cleared once or kept when its name no longer resolves, samples and override in one signal, a
// vanished clip), a sound deleted with its instance and brought back by one undo, and the creations: an
// instance of a sound on a group, copies, a pick as one undo step, cancels and an invalid creation root.
#include <QtTest/QSignalSpy>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>

#include <functional>
#include <memory>

#include "common/references.h"
#include "jejwidgets/class_combo.h"
#include "jejwidgets/j_props_dlg.h"
#include "jejwidgets/lookups.h"
#include "jejwidgets/name_pr.h"
#include "jemanager/history_manager.h"
#include "jemanager/manager.h"
#include "jemanager/scripted_prompter.h"
#include "jemanager/tree_item.h"
#include "jserver/audio_effect.h"
#include "jserver/camera_layer.h"
#include "jserver/clip.h"
#include "jserver/sound.h"
#include "jserver/sound_instance.h"
#include "menu_entries.h"
#include "sound/sound_builder.h"
#include "sound/sound_data.h"
#include "sound_instance/sound_instance_builder.h"
#include "sound_instance/sound_instance_data.h"
#include "sound_test_support.h"

namespace JDataTest {
namespace {

// Goes through the NamePR of the given name to the line edit inside it. Neither lookup is checked,
// so the form has to contain that widget.
QLineEdit& nameEdit(QDialog& dialog, const char* widget) {
  return *dialog.findChild<NamePR*>(widget)->findChild<QLineEdit*>(QStringLiteral("edtName_"));
}

// Reaches the plain combo box inside the ClassCombo, so that the entries can be picked by their
// text.
QComboBox& geomEntries(QDialog& dialog) {
  return *dialog.findChild<ClassCombo*>(QStringLiteral("comboGeom_"))->findChild<QComboBox*>(
      QStringLiteral("combo_"));
}

// Setting the index from code emits neither activated nor textActivated, so both are sent by hand,
// as after a user's choice. A text that is not in the list gives index -1, which leaves the combo
// without a selection.
void choose(QComboBox& combo, const QString& text) {
  const int index = combo.findText(text);
  combo.setCurrentIndex(index);
  emit combo.activated(index);
  emit combo.textActivated(text);
}

// Keeps the order and any repeats of the concepts, so comparing the result also checks the order
// of a sound's children.
QStringList namesOf(const Utils::Vector<J::Concept>& concepts) {
  QStringList names;
  for (unsigned int index = 0; index < concepts.count(); ++index) {
    names.append(QString::fromUtf8(static_cast<const char*>(concepts[index].name())));
  }
  return names;
}

J::Clip clip(const char* name) { return J::Clip::find(name, nullptr); }

// The concept names of the clips, as the snapshots record them.
QStringList clipConcepts(std::initializer_list<const char*> names) {
  // The clips are looked up at the time of the call, so they have to exist by then.
  QStringList concepts;
  for (const char* name : names) concepts.append(JEditor::referenceName(clip(name)));
  return concepts;
}

// Gives every present position an empty sample first and then adds the clips in the given order. A
// name may appear more than once, and an empty list just clears the sound.
void setSamples(J::Sound& sound, std::initializer_list<const char*> clips) {
  for (J::SampleIterator at = sound.samples(); at.valid(); at.next()) at.setSample(J::Sample());
  J::SampleIterator end = sound.samples();
  for (const char* name : clips) end.add(J::Sample(clip(name)));
}

// Each test starts with a sound that has no samples and no override, and with two clips and two
// effects to give it. The answer functions queue replies for the creation forms, so they have to
// be called before the creation they are meant for.
class SoundObjects : public SoundScene {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SoundScene::SetUp());
    if (IsSkipped()) return;
    ASSERT_TRUE((database_ = openSampleWithTones()).valid());
    ASSERT_TRUE(clip("TONE").valid() && clip("CHIME").valid());
    echo_ = J::AudioEffect::create("echo", database_);
    hall_ = J::AudioEffect::create("hall reverb", database_);
    sound_ = J::Sound::create("S1", database_);
    ASSERT_TRUE(echo_.valid() && hall_.valid() && sound_.valid());
  }

  JEditor::SoundBuilder& sounds() { return JEditor::SoundBuilder::instance(); }
  JEditor::SoundInstanceBuilder& soundInstances() { return JEditor::SoundInstanceBuilder::instance(); }
  JEditor::HistoryManager& history() { return *JEditor::Manager::instance()->historyManager(); }

  // The instance-creation dialog names the instance and picks the sound, or the group-and-instance one.
  void answerInstance(const QString& name, const QString& sound) {
    // The texts are captured by value because the form is filled in later, when the creation runs,
    // and not during this call.
    prompter_->answerForm([name, sound](QDialog& form) {
      nameEdit(form, "namePR_").setText(name);
      choose(geomEntries(form), sound);
      form.accept();
      return int(QDialog::Accepted);
    });
  }
  // Serves the form that creates a group as well as an instance, as happens at a pick point. It
  // has two name fields, so each is addressed by its own widget name.
  void answerGroupAndInstance(const QString& group, const QString& name, const QString& sound) {
    prompter_->answerForm([group, name, sound](QDialog& form) {
      nameEdit(form, "groupName_").setText(group);
      nameEdit(form, "instName_").setText(name);
      choose(geomEntries(form), sound);
      form.accept();
      return int(QDialog::Accepted);
    });
  }
  // For forms that ask for a name alone, as when copying an object or making a new sound without a
  // group.
  void answerName(const QString& name) {
    prompter_->answerForm([name](QDialog& form) {
      form.findChild<QLineEdit*>(QStringLiteral("edtName_"))->setText(name);
      form.accept();
      return int(QDialog::Accepted);
    });
  }
  // Leaves the form untouched and reports a rejection, after which a creation has to return an
  // invalid object.
  void cancel() {
    prompter_->answerForm([](QDialog&) { return int(QDialog::Rejected); });
  }

  J::Database database_;
  J::AudioEffect echo_;
  J::AudioEffect hall_;
  J::Sound sound_;
};

// Children and snapshot follow different rules, and the test steps through the differences: a clip
// that is no audio, an effect that is only temporary, and a clip destroyed while a sample still
// names it.
TEST_F(SoundObjects, ASoundsChildrenAreItsStoredAudioClipsInSampleOrderThenItsOverride) {
  EXPECT_TRUE(sounds().children(sound_).count() == 0) << "no samples, no override";
  JEditor::SoundData empty;
  empty.read(sound_, false);
  EXPECT_TRUE(empty.sampleClips().isEmpty());
  EXPECT_EQ(empty.effectOverride(), "");

  setSamples(sound_, {"CHIME", "TONE"});
  sound_.setEffectOverride(echo_);
  const QStringList both = clipConcepts({"CHIME", "TONE"});
  // The effect comes after the clips, whatever order the two were set in.
  EXPECT_EQ(namesOf(sounds().children(sound_)), both + QStringList{JEditor::referenceName(echo_)});

  J::Clip picture = clip("PLANKS_1");
  ASSERT_TRUE(picture.valid());
  // The iterator starts at the first sample, yet add() appends: the snapshot below lists PLANKS_1
  // last.
  J::SampleIterator(sound_).add(J::Sample(picture));
  EXPECT_EQ(namesOf(sounds().children(sound_)), both + QStringList{JEditor::referenceName(echo_)})
      << "only audio clips are children";
  JEditor::SoundData withPicture;
  withPicture.read(sound_, false);
  EXPECT_EQ(withPicture.sampleClips(), clipConcepts({"CHIME", "TONE", "PLANKS_1"})) << "the snapshot keeps any clip";

  const J::AudioEffect temporary = J::AudioEffect::create(nullptr, J::Database::transient());
  ASSERT_TRUE(temporary.valid());
  // This replaces the stored echo effect, so from here on the two clips are the only children
  // left.
  sound_.setEffectOverride(temporary);
  EXPECT_EQ(namesOf(sounds().children(sound_)), both) << "a temporary effect is no child";
  JEditor::SoundData withTemporary;
  withTemporary.read(sound_, false);
  EXPECT_EQ(withTemporary.effectOverride(), "");

  J::Clip doomed = J::Clip::create("DOOMED", "audio/x-wav", database_);
  J::SampleIterator(sound_).add(J::Sample(doomed));
  // The three are CHIME, TONE and DOOMED. The picture clip and the temporary effect are also set
  // on the sound but do not count.
  EXPECT_EQ(namesOf(sounds().children(sound_)).size(), 3) << "a stored audio clip is a child";
  doomed.destroy();
  EXPECT_EQ(namesOf(sounds().children(sound_)), both) << "a sample whose clip is gone is none";

  const J::Sound loose = J::Sound::create(nullptr, J::Database::transient());
  EXPECT_TRUE(sounds().children(loose).count() == 0) << "a sound that is not stored shows nothing";
}

// Each case brings the sound into a state, takes a snapshot, changes the sound and writes the
// snapshot back. The test then checks the return value, the signals and the values restored.
TEST_F(SoundObjects, TheSoundSnapshotWritesWhatChangedAndEndsWithExactlyTheRecordedSamples) {
  const J::Instance placed = J::SoundInstance::create("S1 here", sound_, group("plinth"), database_);
  ASSERT_TRUE(placed.valid());
  // Tells the tool about the instance, which was created directly on the server. The box-reset
  // counts below are about this instance.
  tool()->objectCreated(placed, false);
  J::Clip doomed = J::Clip::create("DOOMED", "audio/x-wav", database_);
  ASSERT_TRUE(doomed.valid());
  // A case holds two actions and what the write has to do about them. The expected samples are
  // spelt out because a vanished clip makes them differ from the recorded ones.
  struct Case {
    const char* what;
    std::function<void(J::Sound&)> before;  // the state the snapshot records
    std::function<void(J::Sound&)> change;  // what happens to the sound after
    // What write() has to return: false when nothing differs by more than the tolerance.
    bool written;
    // How often the tool announces a changed object during the write. Of these cases only the one
    // that restores the range expects it, since the range alone affects the instance's box.
    int boxResets;
    // One at most, even when samples and override are both written back.
    int childSignals;
    QStringList samples;  // the clips the sound's samples name after the write
  };
  // Each round sets this range again. The cases move it by 0.0005 and 0.002, to either side of a
  // tolerance of 0.001.
  const float range = 100.0f;
  // The vanished clip comes last because its change destroys DOOMED, which is not made again until
  // after the loop. Its write returns true although the clip cannot come back: the sound still has
  // three samples, and only two of the recorded ones resolve.
  const Case cases[] = {
      {"range within the tolerance", [](J::Sound&) {}, [range](J::Sound& s) { s.setRange(range + 0.0005f); }, false,
       0, 0, {}},
      {"range beyond it", [](J::Sound&) {}, [range](J::Sound& s) { s.setRange(range + 0.002f); }, true, 1, 0, {}},
      {"falloff beyond it", [](J::Sound&) {}, [](J::Sound& s) { s.setFalloff(s.falloff() + 0.002f); }, true, 0, 0,
       {}},
      {"fade-out only", [](J::Sound& s) { s.setFade(2.0f, 3.0f); }, [](J::Sound& s) { s.setFade(2.0f, 7.0f); },
       true, 0, 0, {}},
      {"fade-in only", [](J::Sound& s) { s.setFade(2.0f, 3.0f); }, [](J::Sound& s) { s.setFade(5.0f, 3.0f); },
       true, 0, 0, {}},
      {"the override cleared", [](J::Sound&) {}, [this](J::Sound& s) { s.setEffectOverride(echo_); }, true, 0, 1,
       {}},
      {"the override renamed away", [this](J::Sound& s) { s.setEffectOverride(echo_); },
       [this](J::Sound&) { echo_.rename("echo renamed"); }, false, 0, 0, {}},
      {"samples and override together", [this](J::Sound& s) { setSamples(s, {"TONE"}); s.setEffectOverride(hall_); },
       [](J::Sound& s) {
         // Samples and override both differ from the snapshot here, so two separate announcements
         // would show up as a count of 2.
         setSamples(s, {"CHIME", "TONE", "CHIME"});
         s.setEffectOverride(J::AudioEffect());
       },
       true, 0, 1, {"TONE"}},
      {"samples reordered", [](J::Sound& s) { setSamples(s, {"TONE", "CHIME"}); },
       [](J::Sound& s) { setSamples(s, {"CHIME", "TONE"}); }, true, 0, 1, {"TONE", "CHIME"}},
      {"samples emptied", [](J::Sound& s) { setSamples(s, {"TONE", "CHIME", "TONE"}); },
       [](J::Sound& s) { setSamples(s, {}); }, true, 0, 1, {"TONE", "CHIME", "TONE"}},
      {"a vanished clip", [](J::Sound& s) { setSamples(s, {"TONE", "DOOMED", "CHIME"}); },
       [&doomed](J::Sound&) { doomed.destroy(); }, true, 0, 1, {"TONE", "CHIME"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    // Undoes what the round before left behind. The renaming case in particular leaves the effect
    // under its other name, where a recorded "echo" would not be found.
    echo_.rename("echo");
    sound_.setRange(range);
    sound_.setFade(0.0f, 0.0f);
    sound_.setEffectOverride(J::AudioEffect());
    setSamples(sound_, {});
    test.before(sound_);
    // Taken after the case's preparation and before its change, so these are the values the
    // snapshot has to bring back. When only one fade was changed, the other has to survive the
    // write as well.
    const float fadeIn = sound_.fadeIn();
    const float fadeOut = sound_.fadeOut();
    JEditor::SoundData recorded;
    recorded.read(sound_, false);
    // Kept as an object and not by name, so the comparison still holds when the effect is renamed.
    const J::AudioEffect effect = sound_.effectOverride();
    test.change(sound_);

    // Both spies are set up after the change, so they count only what the write itself causes.
    QSignalSpy children(&recorded, &JEditor::JObjectData::childrenChanged);
    QSignalSpy changed(tool(), &JEditor::JData::objectChanged);
    EXPECT_EQ(recorded.write(sound_, false), test.written);
    EXPECT_EQ(changed.count(), test.boxResets) << "the instance's box reset";
    EXPECT_EQ(children.count(), test.childSignals);
    QStringList held;
    for (J::SampleIterator at = sound_.samples(); at.valid(); at.next()) {
      // Compares plain clip names, repeats included, so the test sees the order and number of the
      // samples and not just which clips occur.
      held.append(QString::fromUtf8(static_cast<const char*>(at.sample().clipName())));
    }
    EXPECT_EQ(held, test.samples) << "exactly the recorded samples that still resolve";
    // The range is held against 100 only where it was to be restored. In the case within the
    // tolerance it stays at 100.0005, which the narrow limit here would refuse.
    EXPECT_NEAR(sound_.range(), test.boxResets ? range : sound_.range(), 1e-6f);
    EXPECT_FLOAT_EQ(sound_.fadeIn(), fadeIn);
    EXPECT_FLOAT_EQ(sound_.fadeOut(), fadeOut);
    EXPECT_EQ(sound_.effectOverride(), effect) << "the override as recorded, or kept when its name is gone";
    // A second write has to find nothing to do. A value that is rewritten each time would return
    // true here and add a needless change.
    EXPECT_FALSE(recorded.write(sound_, false)) << "nothing left to change";
  }
  // The last case destroyed the clip, so it is made again before the comparisons of two snapshots,
  // which need a second clip that resolves.
  doomed = J::Clip::create("DOOMED", "audio/x-wav", database_);
  setSamples(sound_, {"TONE", "DOOMED"});
  JEditor::SoundData left;
  left.read(sound_, false);
  JEditor::SoundData right;
  right.read(sound_, false);
  EXPECT_TRUE(left.equals(right));
  sound_.setRange(range + 0.001f);
  right.read(sound_, false);
  EXPECT_TRUE(left.equals(right)) << "a difference of exactly the tolerance is none";
  // The same two clips the other way round: nothing but the order has changed since the left
  // snapshot.
  setSamples(sound_, {"DOOMED", "TONE"});
  right.read(sound_, false);
  EXPECT_FALSE(left.equals(right)) << "the sample order counts";
}

// Runs the same record, change and write sequence for an instance and then uses a snapshot to make
// a destroyed instance again. An instance has no samples, so only the override can announce
// changed children.
TEST_F(SoundObjects, TheSoundInstanceSnapshotWritesVolumeFlagAndOverride) {
  J::SoundInstance placed = J::SoundInstance::create("S1 here", sound_, group("plinth"), database_);
  ASSERT_TRUE(placed.valid());
  // A smaller case than the sound's: after each write the volume, the flag and the override are
  // compared with values taken before the change.
  struct Case {
    const char* what;
    std::function<void(J::SoundInstance&)> before;
    std::function<void(J::SoundInstance&)> change;
    bool written;
    int childSignals;
  };
  // The starting volume is -6, and the changes of 0.0005 and 0.002 lie on either side of the
  // tolerance. In the renaming case the recorded name finds no effect, so the override stays and
  // nothing is written.
  const Case cases[] = {
      {"volume within the tolerance", [](J::SoundInstance&) {},
       [](J::SoundInstance& i) { i.setVolume(-6.0f + 0.0005f); }, false, 0},
      {"volume beyond it", [](J::SoundInstance&) {}, [](J::SoundInstance& i) { i.setVolume(-6.0f + 0.002f); },
       true, 0},
      {"multi-channel", [](J::SoundInstance&) {}, [](J::SoundInstance& i) { i.setMultiChannel(true); }, true, 0},
      {"the override cleared", [](J::SoundInstance&) {},
       [this](J::SoundInstance& i) { i.setEffectOverride(echo_); }, true, 1},
      {"another override", [this](J::SoundInstance& i) { i.setEffectOverride(hall_); },
       [this](J::SoundInstance& i) { i.setEffectOverride(echo_); }, true, 1},
      {"the override renamed away", [this](J::SoundInstance& i) { i.setEffectOverride(echo_); },
       [this](J::SoundInstance&) { echo_.rename("echo renamed"); }, false, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    // The same reset as for the sound: it clears the last round's override and gives the effect
    // back the name that a snapshot records.
    echo_.rename("echo");
    placed.setVolume(-6.0f);
    placed.setMultiChannel(false);
    placed.setEffectOverride(J::AudioEffect());
    test.before(placed);
    JEditor::SoundInstanceData recorded;
    recorded.read(placed, false);
    // Read before the change, so the later comparison is with the recorded state. An override set
    // by the change alone has to be gone again after the write.
    const J::AudioEffect effect = placed.effectOverride();
    const bool multiChannel = placed.multiChannel();
    test.change(placed);
    QSignalSpy children(&recorded, &JEditor::JObjectData::childrenChanged);
    EXPECT_EQ(recorded.write(placed, false), test.written);
    EXPECT_EQ(children.count(), test.childSignals);
    EXPECT_EQ(placed.effectOverride(), effect);
    EXPECT_EQ(placed.multiChannel(), multiChannel);
    // The limit leaves room for the first case, whose volume stays at -5.9995 because the write
    // skips it.
    EXPECT_NEAR(placed.volume(), -6.0f, 0.001f);
    EXPECT_FALSE(recorded.write(placed, false)) << "nothing left to change";
  }

  // The snapshot is read while the instance still exists. After that it has to find, make and
  // destroy the instance from its own record alone.
  JEditor::SoundInstanceData made;
  made.read(placed, false);
  placed.destroy();
  EXPECT_FALSE(made.find().valid());
  const J::SoundInstance again = J::SoundInstance::cast(made.create());
  ASSERT_TRUE(again.valid());
  // The sound and the group are found again from the record, as create() is given neither.
  EXPECT_EQ(again.sound(), sound_);
  EXPECT_EQ(again.group(), group("plinth"));
  made.destroy();
  EXPECT_FALSE(J::SoundInstance::find("S1 here").valid());
}

// The sound and its instance get values unlike those of a new object, so one that was merely
// created again, without its state, would fail the checks after the undo.
TEST_F(SoundObjects, ASoundDeletedWithItsInstanceComesBackWithBothInOneUndo) {
  setSamples(sound_, {"TONE", "CHIME"});
  sound_.setRange(42.0f);
  sound_.setEffectOverride(echo_);
  J::SoundInstance placed = J::SoundInstance::create("S1 here", sound_, group("plinth"), database_);
  ASSERT_TRUE(placed.valid());
  placed.setVolume(-12.0f);
  placed.setMultiChannel(true);
  tool()->objectCreated(placed, false);

  Utils::Vector<J::Object> affected;
  QString reason;
  // The sound may be destroyed although it is in use. The instance is listed as affected, since it
  // cannot stay without its sound.
  EXPECT_TRUE(sounds().canDestroy(sound_, affected, reason));
  ASSERT_EQ(affected.count(), 1u);
  EXPECT_EQ(affected[0], J::Object(placed));
  const int steps = history().undoCount();
  ASSERT_TRUE(tool()->deleteObject(sound_, 0, 0));
  EXPECT_FALSE(J::Sound::find("S1").valid());
  EXPECT_FALSE(J::SoundInstance::find("S1 here").valid());
  // Two objects are gone, but the history grew by one step, so a single undo has to restore both.
  EXPECT_EQ(history().undoCount(), steps + 1);

  history().undo();
  // Both are looked up again by name, because the old handles belong to the destroyed objects. The
  // effect was never deleted, so echo_ can still be compared directly.
  const J::Sound sound = J::Sound::find("S1");
  const J::SoundInstance back = J::SoundInstance::find("S1 here");
  ASSERT_TRUE(sound.valid() && back.valid());
  EXPECT_EQ(JEditor::SoundData::sampleClipNames(sound), clipConcepts({"TONE", "CHIME"}));
  EXPECT_FLOAT_EQ(sound.range(), 42.0f);
  EXPECT_EQ(sound.effectOverride(), echo_);
  // The instance has to hang on the sound that was just restored, not on the deleted one, so the
  // undo needs the sound in place before it connects the instance.
  EXPECT_EQ(back.sound(), sound);
  EXPECT_EQ(back.group(), group("plinth"));
  EXPECT_FLOAT_EQ(back.volume(), -12.0f);
  EXPECT_TRUE(back.multiChannel());
}

// Goes through the ways of creating with both builders. Which form appears depends on the two
// arguments, a source to copy and a parent group, so each call is preceded by the answer that fits
// its form.
TEST_F(SoundObjects, CreateOnAGroupMakesAnInstanceOfASoundAndACopyKeepsEverything) {
  // The group's menu offers a sound, yet what is made there is an instance of it, as the prefix
  // says. The instance builder itself declines groups, so the entry comes from the sound builder.
  EXPECT_TRUE(sounds().canCreateUnder(J::Group::classType()));
  EXPECT_FALSE(sounds().canCreateUnder(J::Zone::classType()));
  EXPECT_EQ(sounds().createPrefix(J::Group::classType()), "instance of ");
  EXPECT_FALSE(soundInstances().canCreateUnder(J::Group::classType()));
  const QStringList texts =
      menuOf(*JEditor::findObjectItemBuilder(J::Group::classType())->createConceptItem(group("plinth")));
  EXPECT_TRUE(texts.contains("Create instance of Sound")) << texts.join(", ");

  answerInstance("S1 here", "S1");
  // Without a source and with a group, the sound builder asks for an instance's name and an
  // existing sound.
  const J::Object made = sounds().createObject(J::Object(), group("plinth"));
  const J::SoundInstance placed = J::SoundInstance::cast(made);
  ASSERT_TRUE(placed.valid()) << "a sound instance, not a sound";
  EXPECT_EQ(placed.sound(), sound_);
  EXPECT_EQ(placed.group(), group("plinth"));
  EXPECT_FALSE(J::Sound::find("S1 here").valid());
  // The tool shows what the sound builder made through the sound builder.
  const std::unique_ptr<JEditor::JPropsDlg> dialog(sounds().createPropertiesDialog(placed, nullptr, false, true));
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->objectName(), "SoundInstancePropDlg");
  EXPECT_EQ(dialog->object(), J::Object(placed));

  const Utils::Vector<JEditor::JObjectItemBuilder*> offered = soundInstances().geomBuildersFor(
      J::SoundInstance::classType());
  ASSERT_EQ(offered.count(), 1u);
  EXPECT_EQ(offered[0]->name(), "JtSound") << "the one geometry builder whose geometries sound instances show";
  answerInstance("S1 again", "S1");
  // The same two answers are used with the instance builder, which puts the result into the group
  // it is given.
  const J::SoundInstance fresh = J::SoundInstance::cast(soundInstances().createObject(J::Object(), group("viewpoint")));
  ASSERT_TRUE(fresh.valid()) << "a new instance of a chosen sound in the parent group";
  EXPECT_EQ(fresh.sound(), sound_);
  EXPECT_EQ(fresh.group(), group("viewpoint"));

  // The copy of the handle refers to the same instance, so these setters change the object that
  // placed stands for. The handle is copied because placed is const.
  J::SoundInstance source = placed;
  source.setVolume(-9.0f);
  source.setMultiChannel(true);
  source.setEffectOverride(echo_);
  answerName("S1 there");
  // With a source the form asks only for a name. Sound, group and settings come from the source,
  // and a different parent is passed in to show that it does not win.
  const J::SoundInstance copy = J::SoundInstance::cast(soundInstances().createObject(source, group("viewpoint")));
  ASSERT_TRUE(copy.valid());
  EXPECT_EQ(copy.sound(), sound_);
  EXPECT_EQ(copy.group(), group("plinth")) << "the source's group, not the parent passed in";
  EXPECT_FLOAT_EQ(copy.volume(), -9.0f);
  EXPECT_TRUE(copy.multiChannel());
  EXPECT_EQ(copy.effectOverride(), echo_);

  setSamples(sound_, {"CHIME"});
  sound_.setFade(1.0f, 2.0f);
  answerName("S2");
  // Copying a sound takes over its samples and fades as well, and an empty parent is accepted.
  const J::Sound second = J::Sound::cast(sounds().createObject(sound_, J::Object()));
  ASSERT_TRUE(second.valid());
  EXPECT_EQ(JEditor::SoundData::sampleClipNames(second), clipConcepts({"CHIME"}));
  EXPECT_FLOAT_EQ(second.fadeOut(), 2.0f);

  answerName("S3");
  // With neither source nor group the builder makes a plain sound, so a name is the only answer it
  // needs.
  const J::Sound third = J::Sound::cast(sounds().createObject(J::Object(), J::Object()));
  ASSERT_TRUE(third.valid()) << "a new sound without a group";
  EXPECT_EQ(nameOf(third), "S3");

  // Each cancel answers exactly one form. The three calls cover the instance form, the name form
  // of a new sound and the name form of a copy.
  cancel();
  EXPECT_FALSE(sounds().createObject(J::Object(), group("plinth")).valid());
  cancel();
  EXPECT_FALSE(sounds().createObject(J::Object(), J::Object()).valid());
  cancel();
  EXPECT_FALSE(soundInstances().createObject(copy, group("plinth")).valid());
}

// A successful pick, a cancelled one and one without a valid root run one after the other. The
// undo in the middle brings the history back to its starting count, which the last check relies
// on.
TEST_F(SoundObjects, APickMakesAGroupThenItsSoundInstanceAsOneUndoStep) {
  J::RayInfo pick;
  pick.hit = true;
  pick.instance = instance("crate");
  pick.point = Maths::Vec3<float>(1.0f, 0.5f, 2.0f);
  QStringList announced;
  // Records only creations, in the order they are announced. Deletions, such as those made by the
  // undo, are left out.
  QObject::connect(tool(), &JEditor::JData::objectLifetime, [&announced](const J::Object& object, bool created) {
    if (created) announced.append(nameOf(object));
  });
  const int steps = history().undoCount();
  answerGroupAndInstance("stand", "stand sound", "S1");
  // The group passed in is where the new group is made. The instance itself goes into that new
  // group, as the check on its group shows.
  const J::SoundInstance made = J::SoundInstance::cast(sounds().createAtPickPoint(pick, group("viewpoint")));
  ASSERT_TRUE(made.valid());
  EXPECT_EQ(announced, (QStringList{"stand", "stand sound"})) << "the group first";
  EXPECT_EQ(made.sound(), sound_);
  EXPECT_EQ(nameOf(made.group()), "stand");
  ASSERT_EQ(history().undoCount(), steps + 1);
  // One undo has to remove the instance and the group together. If they were separate steps, the
  // group would still be there.
  history().undo();
  EXPECT_FALSE(group("stand").valid());
  EXPECT_FALSE(J::SoundInstance::find("stand sound").valid());

  announced.clear();
  cancel();
  EXPECT_FALSE(sounds().createAtPickPoint(pick, group("viewpoint")).valid()) << "cancelled";

  // A default RayInfo and an invalid group leave no place to create in. The form's answer is
  // queued all the same, so a refusal cannot be put down to a missing reply.
  J::RayInfo nowhere;
  answerGroupAndInstance("lost", "lost sound", "S1");
  EXPECT_FALSE(sounds().createAtPickPoint(nowhere, J::Group()).valid()) << "no zone, no creation root";
  EXPECT_FALSE(group("lost").valid());
  EXPECT_TRUE(announced.isEmpty());
  // The count is back where it began, so neither the cancelled nor the refused pick left an undo
  // step behind.
  EXPECT_EQ(history().undoCount(), steps);
}

}  // namespace
}  // namespace JDataTest
