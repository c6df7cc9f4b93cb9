// The part every property snapshot shares: the name and the database it records, a rename written back and
// announced, nothing written for a copy, names compared, a copy that keeps the target's name; the database
// found again while it is open and forgotten once it is closed. And an object's file marked changed.
#include <QtTest/QSignalSpy>

#include "jejwidgets/j_file_item.h"
#include "props/j_object_data_impl.h"
#include "scene_tree_support.h"

namespace JDataTest {
namespace {

// The shared part alone.
class NameSnapshot : public JEditor::JObjectDataImpl {
 public:
  J::Object create() override { return {}; }
  J::Object find() override { return {}; }
  void destroy() override {}
};

using SnapshotBase = SceneTree;

TEST_F(SnapshotBase, ARecordedNameIsWrittenBackAnnouncedAndComparedButNeverCopied) {
  ASSERT_TRUE(openSample().valid());
  J::Group plinth = group("plinth");
  NameSnapshot before;
  before.read(plinth, false);
  QSignalSpy renamed(&before, &JEditor::JObjectData::nameChanged);
  EXPECT_FALSE(before.write(plinth, false)) << "the name it has already";
  ASSERT_EQ(plinth.rename("pedestal"), 0u);
  NameSnapshot after;
  after.read(plinth, false);
  EXPECT_FALSE(after.equals(before));
  EXPECT_FALSE(before.write(plinth, true)) << "a copy keeps the target's name";
  EXPECT_EQ(nameOf(plinth), "pedestal");
  EXPECT_TRUE(before.write(plinth, false));
  EXPECT_EQ(nameOf(plinth), "plinth");
  ASSERT_EQ(renamed.count(), 1);
  EXPECT_EQ(renamed.at(0).at(0).value<J::Object>(), plinth);
  after.read(plinth, false);
  EXPECT_TRUE(after.equals(before));

  NameSnapshot copier;
  copier.copy(group("viewpoint"), plinth);
  EXPECT_EQ(nameOf(plinth), "plinth");
  EXPECT_FALSE(before.write(J::Object(), false)) << "nothing is written onto an invalid object";
}

TEST_F(SnapshotBase, TheDatabaseIsFoundAgainWhileOpenAndNotKeptMountedOnceClosed) {
  NameSnapshot snapshot;
  {
    const J::Database database = openSample();
    snapshot.read(group("plinth"), false);
    EXPECT_EQ(snapshot.recordedDatabase(), database);
  }

  tool()->markChanged(group("plinth"));
  EXPECT_TRUE(handler().item(0)->shouldSave()) << "the object's file has changes to save";

  bool ok = true;
  files().closeOpenFiles(&ok);
  ASSERT_TRUE(ok);
  EXPECT_FALSE(snapshot.recordedDatabase().valid());
  EXPECT_FALSE(J::Group::find("plinth").valid()) << "the snapshot kept nothing mounted";
}

}  // namespace
}  // namespace JDataTest
