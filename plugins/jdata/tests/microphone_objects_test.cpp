// Microphones in the scene-data tree over the sample database: the stored effect override as a child, the
// snapshot over a table of writes (the input type alone, the override cleared with its signal or kept when its
// name is gone), the dialog's page set by persistence, and creation in the database the user chose in all
// three ways: a new microphone in a group, a copy under the selected group, and a new group at a pick.
#include <QtTest/QSignalSpy>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>

#include <functional>

#include "common/references.h"
#include "jejwidgets/database_pr.h"
#include "jejwidgets/j_file_item.h"
#include "jejwidgets/name_pr.h"
#include "jemanager/history_manager.h"
#include "jemanager/manager.h"
#include "jemanager/scripted_prompter.h"
#include "jemanager/tree_item.h"
#include "jserver/audio_effect.h"
#include "jserver/camera_layer.h"
#include "jserver/sound_instance.h"
#include "microphone/microphone_builder.h"
#include "microphone/microphone_data.h"
#include "scene_tree_support.h"

namespace JDataTest {
namespace {

// The form this is used on has two NamePR widgets, and each holds a line edit named edtName_.
// Searching the form for edtName_ alone could return either, so the outer widget is found by its
// own name first. Both lookups are dereferenced, so the widget name must exist in the dialog.
QLineEdit& nameEdit(QDialog& dialog, const char* widget) {
  return *dialog.findChild<NamePR*>(widget)->findChild<QLineEdit*>(QStringLiteral("edtName_"));
}

// Keeps the order and any duplicates of the vector, so a comparison with a QStringList checks
// count and order along with the names.
QStringList namesOf(const Utils::Vector<J::Concept>& concepts) {
  QStringList names;
  for (unsigned int index = 0; index < concepts.count(); ++index) {
    names.append(QString::fromUtf8(static_cast<const char*>(concepts[index].name())));
  }
  return names;
}

// Adds shortcuts to the microphone builder and the undo history, both reached through singletons,
// and a scripted answer for the builder's prerequisite dialog.
class MicrophoneObjects : public SceneTree {
 protected:
  JEditor::MicrophoneBuilder& builder() { return JEditor::MicrophoneBuilder::instance(); }
  JEditor::HistoryManager& history() { return *JEditor::Manager::instance()->historyManager(); }

  // The prerequisite dialog accepts with the name and the database.
  void answer(const QString& name, const J::Database& database) {
    // The name and the database are captured by value because the handler is called only when a
    // builder opens its form, after answer() has returned. The direct search for edtName_ suits a
    // form with a single name field; the form of a pick has two and goes through nameEdit instead.
    prompter_->answerForm([name, database](QDialog& form) {
      form.findChild<QLineEdit*>(QStringLiteral("edtName_"))->setText(name);
      form.findChild<DatabasePR*>()->setDatabase(database);
      form.accept();
      return int(QDialog::Accepted);
    });
  }
};

TEST_F(MicrophoneObjects, AMicrophonesChildIsItsStoredEffectOverride) {
  const J::Database database = openSample();
  ASSERT_TRUE(database.valid());
  // Without a stored effect set on it the microphone has no children, which is the starting point
  // for the two changes below.
  J::Microphone ear = J::Microphone::create("ear", group("plinth"), database);
  const J::AudioEffect echo = J::AudioEffect::create("echo", database);
  ASSERT_TRUE(ear.valid() && echo.valid());
  EXPECT_EQ(builder().children(ear).count(), 0u) << "no geometry, no override";
  ear.setEffectOverride(echo);
  EXPECT_EQ(namesOf(builder().children(ear)), QStringList{JEditor::referenceName(echo)});
  const Utils::Ref<JEditor::TreeItem> item = builder().createConceptItem(ear);
  EXPECT_EQ(item->typeText(), "Microphone");

  // A null name and the transient database make this effect a temporary one, unlike echo, which
  // has a name in the sample database.
  const J::AudioEffect temporary = J::AudioEffect::create(nullptr, J::Database::transient());
  ear.setEffectOverride(temporary);
  EXPECT_EQ(builder().children(ear).count(), 0u) << "a temporary effect is no child";
  JEditor::MicrophoneData recorded;
  recorded.read(ear, false);
  EXPECT_EQ(recorded.effectOverride(), "");
}

TEST_F(MicrophoneObjects, TheSnapshotWritesWhatChangedAndKeepsAnOverrideWhoseNameIsGone) {
  const J::Database database = openSample();
  ASSERT_TRUE(database.valid());
  J::Microphone ear = J::Microphone::create("ear", group("plinth"), database);
  J::AudioEffect echo = J::AudioEffect::create("echo", database);
  const J::AudioEffect hall = J::AudioEffect::create("hall reverb", database);
  ASSERT_TRUE(ear.valid() && echo.valid() && hall.valid());
  // One write of the table: before sets the state to be recorded, change alters the microphone
  // afterwards, written is what write() must return, and childSignals is how often childrenChanged
  // must fire during that write.
  struct Case {
    const char* what;
    std::function<void(J::Microphone&)> before;
    std::function<void(J::Microphone&)> change;
    bool written;
    int childSignals;
  };
  // The first two rows bracket the volume tolerance. A change of 0.0005 from -3 leaves -2.9995,
  // which write() treats as equal, while 0.002 gives -2.998 and is written back. Only the rows
  // where the override itself is put back expect a signal, since the override is the microphone's
  // child in the tree.
  const Case cases[] = {
      {"volume within the tolerance", [](J::Microphone&) {}, [](J::Microphone& m) { m.setVolume(-3.0f + 0.0005f); },
       false, 0},
      {"volume beyond it", [](J::Microphone&) {}, [](J::Microphone& m) { m.setVolume(-3.0f + 0.002f); }, true, 0},
      {"the input type alone", [](J::Microphone&) {},
       [](J::Microphone& m) { m.setInputType(J::Microphone::kSimple); }, true, 0},
      {"the override cleared", [](J::Microphone&) {}, [&echo](J::Microphone& m) { m.setEffectOverride(echo); }, true,
       1},
      {"another override", [&hall](J::Microphone& m) { m.setEffectOverride(hall); },
       [&echo](J::Microphone& m) { m.setEffectOverride(echo); }, true, 1},
      {"the override renamed away", [&echo](J::Microphone& m) { m.setEffectOverride(echo); },
       [&echo](J::Microphone&) { echo.rename("echo renamed"); }, false, 0},
  };
  // All cases share one microphone and one effect, so each pass first puts back name, volume,
  // input type and override. Without the rename here, anything run after the last case would find
  // no effect called echo.
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    echo.rename("echo");
    ear.setVolume(-3.0f);
    ear.setInputType(J::Microphone::kHead);
    ear.setEffectOverride(J::AudioEffect());
    test.before(ear);
    // Read between before and change, so the snapshot holds the state that write() has to bring
    // back.
    JEditor::MicrophoneData recorded;
    recorded.read(ear, false);
    // Keeps the effect object itself and not its name. In the rename case the microphone must
    // still point to this same object, although the recorded name no longer finds it.
    const J::AudioEffect effect = ear.effectOverride();
    test.change(ear);
    // Created after the change, so that signals counted here come from write() alone.
    QSignalSpy children(&recorded, &JEditor::JObjectData::childrenChanged);
    EXPECT_EQ(recorded.write(ear, false), test.written);
    EXPECT_EQ(children.count(), test.childSignals);
    EXPECT_EQ(ear.inputType(), J::Microphone::kHead);
    // Looser than an exact match because the first case leaves -2.9995 in place, which is 0.0005
    // off.
    EXPECT_NEAR(ear.volume(), -3.0f, 0.001f);
    EXPECT_EQ(ear.effectOverride(), effect);
    EXPECT_EQ(ear.group(), group("plinth"));
    EXPECT_FALSE(recorded.write(ear, false)) << "nothing left to change";
  }

  // The snapshot must be read before the microphone is destroyed. Creating from it then has to
  // restore the group and the database from what was recorded.
  JEditor::MicrophoneData made;
  made.read(ear, false);
  ear.destroy();
  const J::Microphone again = J::Microphone::cast(made.create());
  ASSERT_TRUE(again.valid());
  EXPECT_EQ(again.group(), group("plinth"));
  EXPECT_EQ(J::Database::find(again), database);
  made.destroy();
  // The first microphone was destroyed above and the recreated one by the snapshot, so the name
  // must find nothing.
  EXPECT_FALSE(J::Microphone::find("ear").valid());
}

TEST_F(MicrophoneObjects, TheDialogsPageSetIsTheStoredOnesOnlyForAStoredMicrophone) {
  const J::Database database = openSample();
  ASSERT_TRUE(database.valid());
  const J::Microphone stored = J::Microphone::create("ear", group("plinth"), database);
  // Its group is a stored one, so the page set expected below depends on the microphone's own
  // persistence and not on that of its group.
  const J::Microphone loose = J::Microphone::create(nullptr, group("plinth"), J::Database::transient());
  ASSERT_TRUE(stored.valid() && loose.valid());
  EXPECT_EQ(JEditor::MicrophoneBuilder::pageSet(stored), 3);
  EXPECT_EQ(JEditor::MicrophoneBuilder::pageSet(loose), 1);
  EXPECT_EQ(JEditor::MicrophoneBuilder::pageSet(J::Object()), 1);
}

TEST_F(MicrophoneObjects, EveryCreationUsesTheChosenDatabaseAndACopyLandsUnderTheSelectedGroup) {
  // The order of the files matters: the sample is item 0 and base.j item 1. Choosing the second
  // file shows that the dialog's answer is used and not merely the first database.
  openProject(writeProject("two.jep", {sampleDatabase(), path("base.j")}));
  ASSERT_EQ(handler().itemCount(), 2);
  const J::Database base = dynamic_cast<JEditor::JFileItem*>(handler().item(1).get())->database();
  const J::Database sample = dynamic_cast<JEditor::JFileItem*>(handler().item(0).get())->database();
  ASSERT_TRUE(base.valid() && sample.valid());

  // The answer has to be set before createObject is called, since the form opens and closes inside
  // that call.
  answer("ear", base);
  J::Microphone ear = J::Microphone::cast(builder().createObject(J::Object(), group("plinth")));
  ASSERT_TRUE(ear.valid()) << "a new microphone from the tree";
  EXPECT_EQ(ear.group(), group("plinth"));
  EXPECT_EQ(J::Database::find(ear), base) << "the file the user chose, not the first writable one";

  // Values set on the source so that the copy below can be checked for carrying them over.
  ear.setVolume(-7.0f);
  ear.setInputType(J::Microphone::kSimple);
  answer("ear copy", base);
  const J::Microphone copy = J::Microphone::cast(builder().createObject(ear, group("viewpoint")));
  ASSERT_TRUE(copy.valid());
  EXPECT_EQ(copy.group(), group("viewpoint")) << "the selected group, not the source's";
  EXPECT_EQ(J::Database::find(copy), base);
  EXPECT_FLOAT_EQ(copy.volume(), -7.0f);
  EXPECT_EQ(copy.inputType(), J::Microphone::kSimple);
  answer("ear again", sample);
  // An empty object stands for no selected group here. The sample is chosen this time, so the copy
  // lies in another database than its source while sharing its group.
  const J::Microphone beside = J::Microphone::cast(builder().createObject(ear, J::Object()));
  ASSERT_TRUE(beside.valid());
  EXPECT_EQ(beside.group(), group("plinth")) << "the source's group without a selected one";
  EXPECT_EQ(J::Database::find(beside), sample);

  J::RayInfo pick;
  pick.hit = true;
  pick.instance = instance("crate");
  pick.point = Maths::Vec3<float>(1.0f, 0.5f, 2.0f);
  prompter_->answerForm([base](QDialog& form) {
    nameEdit(form, "groupName_").setText("stand");
    nameEdit(form, "instName_").setText("stand ear");
    form.findChild<DatabasePR*>()->setDatabase(base);
    form.accept();
    return int(QDialog::Accepted);
  });
  // Taken just before the creation, so the microphones made earlier in this test do not count.
  const int steps = history().undoCount();
  // The viewpoint group is passed as the selection, yet the microphone must end up in the new
  // group stand, whose name came from the form.
  const J::Microphone picked = J::Microphone::cast(builder().createAtPickPoint(pick, group("viewpoint")));
  ASSERT_TRUE(picked.valid());
  EXPECT_EQ(nameOf(picked.group()), "stand");
  EXPECT_EQ(J::Database::find(picked), base);
  EXPECT_EQ(J::Database::find(picked.group()), base);
  // The position is asked for relative to the zone's root, the space in which the picked point is
  // compared.
  EXPECT_TRUE(picked.group().position(picked.group().zone().root()).equals(pick.point, 0.001f));
  EXPECT_EQ(history().undoCount(), steps + 1) << "group and microphone in one step";
  history().undo();
  EXPECT_FALSE(group("stand").valid());
  EXPECT_FALSE(J::Microphone::find("stand ear").valid());

  prompter_->answerForm([](QDialog&) { return int(QDialog::Rejected); });
  EXPECT_FALSE(builder().createObject(J::Object(), group("plinth")).valid()) << "cancelled";
}

}  // namespace
}  // namespace JDataTest
