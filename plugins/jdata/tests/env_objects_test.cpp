// Environments over the sample database: what the snapshot writes back and what it reports (the fog, the sky
// box that is not stored, one directional light more, a changed light, the ambient sound that rebuilds the
// row's children), creation under a zone as that zone's environment, and the zones a deletion lists and
// gives back their environment on undo.
#include <QtTest/QSignalSpy>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>

#include <functional>

#include "common/references.h"
#include "environment/env_data.h"
#include "jejwidgets/j_object_data.h"
#include "jejwidgets/j_object_item_builder.h"
#include "jejwidgets/lookups.h"
#include "jemanager/history_manager.h"
#include "jemanager/manager.h"
#include "jserver/environment.h"
#include "jserver/simple_sound.h"
#include "scene_tree_support.h"

namespace JDataTest {
namespace {

using Vec3 = Maths::Vec3<float>;

// Fixture for tests that reach the environment code through the item builder looked up by class
// name, so they depend on what that builder does and not on its concrete type. air_ is the
// sample's "hall air", which the sample already gives to the zone "hall".
class EnvObjects : public SceneTree {
 protected:
  void SetUp() override {
    // A fatal assertion inside the base set-up returns from that function alone, so its failure
    // has to be checked here. A skip is not a failure and passes that check, hence the separate
    // test before the database is opened.
    ASSERT_NO_FATAL_FAILURE(SceneTree::SetUp());
    if (IsSkipped()) return;
    database_ = openSample();
    ASSERT_TRUE(database_.valid());
    builder_ = JEditor::findObjectItemBuilder(QStringLiteral("JtEnvironment"));
    ASSERT_NE(builder_, nullptr);
    air_ = J::Environment::find("hall air");
    ASSERT_TRUE(air_.valid());
  }

  // The cast is dereferenced unchecked: this works as long as the builder for JtEnvironment also
  // implements JOIBCreateObject.
  JEditor::JOIBCreateObject& creator() { return *dynamic_cast<JEditor::JOIBCreateObject*>(builder_); }
  JEditor::HistoryManager& history() { return *JEditor::Manager::instance()->historyManager(); }
  // Call it before createObject, whose name form it answers. The lambda keeps the bare pointer, so
  // the text must outlive the form; the tests pass string literals.
  void answerName(const char* name) {
    prompter_->answerForm([name](QDialog& form) {
      form.findChild<QLineEdit*>(QStringLiteral("edtName_"))->setText(QString::fromUtf8(name));
      form.accept();
      return form.result();
    });
  }

  J::Database database_;
  JEditor::JObjectItemBuilder* builder_ = nullptr;
  J::Environment air_;
};

TEST_F(EnvObjects, TheSnapshotWritesWhatDiffersAndCountsEveryChange) {
  using Values = JEditor::EnvData::Values;
  // written says whether the change must count as a difference, for equals and for write alike;
  // children says whether writing it must also announce changed child rows.
  struct Case {
    const char* what;
    std::function<void(Values&)> change;
    bool written;
    bool children;
  };
  // The sound has to exist in the database before the rows run, since the snapshot carries just
  // its reference name and write must find the object again from that.
  const J::SimpleSound sound = J::SimpleSound::create("hum", database_);
  ASSERT_TRUE(sound.valid());
  // The rows probe the tolerances from both sides: a fog end moved by 0.001 counts as equal and
  // one moved by 0.01 does not, while a light colour moved by 0.0005 is still equal.
  const Case cases[] = {
      {"nothing", [](Values&) {}, false, false},
      {"fog end within the tolerance", [](Values& v) { v.fogEnd += 0.001f; }, false, false},
      {"fog end beyond it", [](Values& v) { v.fogEnd += 0.01f; }, true, false},
      {"fog start", [](Values& v) { v.fogStart += 2.0f; }, true, false},
      {"fog colour", [](Values& v) { v.fogColour = Maths::Color4b(0xFF203040u); }, true, false},
      {"fogging", [](Values& v) { v.fogging = !v.fogging; }, true, false},
      {"scene ambient", [](Values& v) { v.sceneAmbient.y += 0.25f; }, true, false},
      {"sky box lighting", [](Values& v) { v.skyBoxLighting = !v.skyBoxLighting; }, true, false},
      {"a light's colour", [](Values& v) { v.lights[0].colour.x += 0.25f; }, true, false},
      {"a light's direction", [](Values& v) { v.lights[0].direction.z -= 0.5f; }, true, false},
      {"a light's colour within the tolerance", [](Values& v) { v.lights[0].colour.x += 0.0005f; }, false, false},
      {"one light more", [](Values& v) { v.lights.push_back({Vec3(1, 0, 0), Vec3(0.25f, 0.5f, 0.75f)}); }, true,
       false},
      {"ambient sound", [&sound](Values& v) { v.ambientSoundName = JEditor::referenceName(sound); }, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    JEditor::EnvData snapshot;
    snapshot.read(air_, false);
    // A second, untouched reading serves twice: as the reference for equals, and at the end of the
    // row to put the environment back.
    JEditor::EnvData before;
    before.read(air_, false);
    c.change(snapshot.values());
    EXPECT_EQ(snapshot.equals(before), !c.written);
    QSignalSpy children(&snapshot, &JEditor::JObjectData::childrenChanged);
    EXPECT_EQ(snapshot.write(air_, false), c.written);
    EXPECT_EQ(children.count(), c.children ? 1 : 0);
    JEditor::EnvData after;
    // Compared within the tolerances, so this holds for the unwritten rows too: there the
    // environment keeps its old fog end, 0.001 away from the snapshot's.
    after.read(air_, false);
    EXPECT_TRUE(after.equals(snapshot));
    EXPECT_FALSE(snapshot.write(air_, false)) << "nothing left to write";
    // Restores the environment so that the next row starts from the sample's values. The result is
    // ignored because rows that wrote nothing have nothing to restore.
    before.write(air_, false);
  }
}

TEST_F(EnvObjects, OneLightMoreResizesTheListAndWritesEveryLight) {
  JEditor::EnvData snapshot;
  snapshot.read(air_, false);
  ASSERT_EQ(snapshot.values().lights.size(), 1u);
  snapshot.values().lights.push_back({Vec3(1, 0, 0), Vec3(0.25f, 0.5f, 0.75f)});
  // Changes the first light after the snapshot was taken. The snapshot still holds direction (0,
  // -1, 1) and colour 0.5, so finding those again below proves that write set light 0 as well as
  // the added one.
  air_.setLight(0, Vec3(0, 1, 0), Vec3(1, 1, 1));
  EXPECT_TRUE(snapshot.write(air_, false));
  ASSERT_EQ(air_.lightCount(), 2u);
  EXPECT_TRUE(air_.lightDirection(0).equals(Vec3(0, -1, 1), 1e-6f)) << "the first written back too";
  EXPECT_TRUE(air_.lightColor(0).equals(Vec3(0.5f, 0.5f, 0.5f), 1e-6f));
  EXPECT_TRUE(air_.lightDirection(1).equals(Vec3(1, 0, 0), 1e-6f));
  EXPECT_TRUE(air_.lightColor(1).equals(Vec3(0.25f, 0.5f, 0.75f), 1e-6f));
}

TEST_F(EnvObjects, ASkyBoxThatIsNotStoredIsRecordedAsNoneAndWrittenBackAway) {
  const J::Group transient = J::Group::create(nullptr, zone("hall").root(), J::Database::transient());
  ASSERT_TRUE(transient.valid() && !transient.isPersistent());
  // Set directly on the environment, as the snapshot can record a sky box by name alone and has
  // none to record for a group outside the stored databases.
  air_.setSkyBox(transient);
  JEditor::EnvData snapshot;
  snapshot.read(air_, false);
  EXPECT_TRUE(snapshot.values().skyBoxName.isEmpty());
  EXPECT_TRUE(builder_->children(air_).count() == 0) << "not shown below the environment";
  QSignalSpy children(&snapshot, &JEditor::JObjectData::childrenChanged);
  // An empty name counts as "no sky box", which differs from the transient group the environment
  // holds, so writing the unmodified snapshot clears it and announces the children once.
  EXPECT_TRUE(snapshot.write(air_, false));
  EXPECT_FALSE(air_.skyBox().valid());
  EXPECT_EQ(children.count(), 1);

  // The counterpart with a stored group: it is recorded by name and appears as the environment's
  // single child row.
  air_.setSkyBox(group("plinth"));
  JEditor::EnvData stored;
  stored.read(air_, false);
  EXPECT_FALSE(stored.values().skyBoxName.isEmpty());
  ASSERT_EQ(builder_->children(air_).count(), 1u);
  EXPECT_TRUE(builder_->children(air_)[0].object() == group("plinth"));
}

TEST_F(EnvObjects, MadeUnderAZoneItBecomesThatZonesEnvironment) {
  EXPECT_TRUE(creator().canCreateUnder(J::Zone::classType()));
  EXPECT_FALSE(creator().canCreateUnder(J::Group::classType()));
  EXPECT_TRUE(creator().createPrefix(J::Zone::classType()).isEmpty());
  ASSERT_FALSE(tool()->environment(zone("garden")).valid());
  answerName("garden air");
  const J::Environment made = J::Environment::cast(creator().createObject(J::Object(), zone("garden")));
  ASSERT_TRUE(made.valid());
  EXPECT_EQ(nameOf(made), "garden air");
  EXPECT_TRUE(J::Database::find(made) == database_);
  EXPECT_TRUE(tool()->environment(zone("garden")) == made);

  // A value set just before copying shows that the copy takes the original's current state and not
  // defaults.
  air_.setFogStart(4.0f);
  answerName("hall air 2");
  // With an original but no parent the builder copies without assigning, so "hall" must keep air_.
  const J::Environment copy = J::Environment::cast(creator().createObject(air_, J::Object()));
  ASSERT_TRUE(copy.valid());
  EXPECT_FLOAT_EQ(copy.fogStart(), 4.0f);
  EXPECT_EQ(copy.lightCount(), 1u);
  EXPECT_TRUE(tool()->environment(zone("hall")) == air_) << "a copy made nowhere is no zone's";
}

TEST_F(EnvObjects, DeletingAnEnvironmentIsAllowedAndListsTheZonesThatUseIt) {
  // The sample uses the environment in "hall" alone; a second user shows that the listing and the
  // undo cover more than one zone.
  tool()->setEnvironment(zone("garden"), air_);
  Utils::Vector<J::Object> affected;
  QString reason;
  EXPECT_TRUE(creator().canDestroy(air_, affected, reason));
  QStringList zones;
  for (unsigned int index = 0; index < affected.count(); ++index) zones.append(nameOf(affected[index]));
  // Sorted because the order in which the affected zones are listed is not part of the
  // expectation.
  zones.sort();
  EXPECT_EQ(zones, (QStringList{"garden", "hall"}));
  ASSERT_TRUE(tool()->deleteObject(air_, 0, 0));
  EXPECT_FALSE(J::Environment::find("hall air").valid());
  EXPECT_TRUE(zone("hall").valid() && zone("garden").valid()) << "the zones stay";
  EXPECT_FALSE(tool()->environment(zone("hall")).valid()) << "without the environment that went";
  EXPECT_FALSE(tool()->environment(zone("garden")).valid());
  // The exporter runs as a separate process on the saved files, so the deletion must be on disk
  // first. A zone still referring to the deleted environment would show up as an unresolved
  // reference in its output.
  ASSERT_TRUE(files().saveAll());
  const JkitTesting::CommandOutcome exported = runJds(folder_.path(), "r sample.j -c 'exportXML after.jml'");
  ASSERT_EQ(exported.status, 0) << exported.output;
  EXPECT_EQ(exported.output.find("Could not resolve"), std::string::npos) << exported.output;
  EXPECT_FALSE(bytesOf(path("after.jml")).contains("<name>hall air</name>"));
  // The undo comes after the save, so it also shows that saving leaves the deletion undoable.
  history().undo();
  const J::Environment back = J::Environment::find("hall air");
  ASSERT_TRUE(back.valid());
  EXPECT_EQ(tool()->environment(zone("hall")), back) << "one undo gives the zones their environment again";
  EXPECT_EQ(tool()->environment(zone("garden")), back);
}

}  // namespace
}  // namespace JDataTest
