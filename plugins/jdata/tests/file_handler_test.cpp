// The file handler's order and lists: databases load before JML files, whatever the project lists first;
// the writable files in the handler's order, and the item of each database; a file open already, or a name
// another item has, refused.
#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>

#include "j_file_handler_impl.h"
#include "jdata_test_support.h"
#include "jejwidgets/j_file_item.h"

namespace {

using JDataTest::bytesOf;

// Each case calls compareFiles with two names and null for the other arguments, so the order has
// to come from the names alone.
TEST(FileOrder, DatabasesComeBeforeOtherFilesAndTheRestIsLeftAsItIs) {
  struct Case {
    const char* a;
    const char* b;
    int order;
  };
  // The result reads like strcmp's: -1 puts the first file earlier, 1 later, and 0 leaves the two
  // as they are. "LEVEL.J" shows that case does not matter, "dir.j/a.jml" that a directory's
  // ending does not count, and "a.jx" that the ending must match whole. "noext" ties with "b.jml",
  // so a file without an ending ranks with the JML files.
  const std::vector<Case> cases = {
      {"x.j", "x.jml", -1},      {"x.jml", "x.j", 1},          {"a.j", "b.j", 0},
      {"a.jml", "b.jml", 0},     {"LEVEL.J", "a.jml", -1},     {"dir.j/a.jml", "b.j", 1},
      {"c:\\lv\\a.j", "b.jml", -1}, {"noext", "b.jml", 0},      {"a.jx", "b.j", 1},
  };
  JEditor::JFileHandlerImpl handler;
  for (const Case& test : cases) {
    EXPECT_EQ(handler.compareFiles(test.a, nullptr, test.b, nullptr), test.order) << test.a << " against " << test.b;
  }
}

class FileHandler : public JDataTest::Editor {
 protected:
  // The names come in the handler's index order, so comparing the list checks the order as well as
  // the contents.
  QStringList openNames() {
    QStringList names;
    for (unsigned int index = 0; index < handler().itemCount(); ++index) {
      names.append(handler().item(index)->displayName());
    }
    return names;
  }
};

TEST_F(FileHandler, AProjectLoadsItsDatabaseBeforeItsJmlFileAndListsTheWritableOnesInOrder) {
  const QString sample = sampleDatabase("x.j");
  const QString other = sampleDatabase("other.j");
  ASSERT_TRUE(handler().addFile(path("x.jml")));
  ASSERT_TRUE(handler().addReadOnlyFile(other));
  // The handler is emptied so that the list after openProject comes from the project alone.
  handler().closeAll();

  openProject(writeProject("order.jep", {path("x.jml"), sample}));
  EXPECT_EQ(openNames(), (QStringList{"x.j", "x.jml"})) << "the database first, though the project lists it last";
  // The read-only database joins openNames() as a third entry, yet the writable lists below still
  // count two.
  ASSERT_TRUE(handler().addReadOnlyFile(other));
  EXPECT_EQ(openNames(), (QStringList{"x.j", "x.jml", "other.j"}));

  const Utils::Vector<Utils::Ref<JEditor::JFileItem>> writable = handler().writableFiles();
  ASSERT_EQ(writable.count(), 2u);
  EXPECT_EQ(writable[0]->displayName(), "x.j");
  EXPECT_EQ(writable[1]->displayName(), "x.jml");
  EXPECT_EQ(handler().writableItems().count(), 2u);
  EXPECT_EQ(writable[0]->kind(), JEditor::JFileItem::DatabaseFile);
  EXPECT_EQ(writable[1]->fileKind(), JEditor::JFileItem::JmlFile);
  for (unsigned int index = 0; index < handler().itemCount(); ++index) {
    // The item found through the database is compared by address, so a second item over the same
    // database would not pass.
    auto* item = dynamic_cast<JEditor::JFileItem*>(handler().item(index).get());
    ASSERT_TRUE(item->database().valid());
    EXPECT_EQ(handler().itemForDatabase(item->database()).get(), item);
  }
  // A default-constructed database belongs to no item, and the lookup answers with an empty
  // reference.
  EXPECT_FALSE(handler().itemForDatabase(J::Database()));
}

TEST_F(FileHandler, AFileOpenAlreadyAndASaveAsOntoAnotherItemsFileAreRefused) {
  const QString sample = sampleDatabase();
  const QString other = sampleDatabase("other.j");
  // The bytes are read before the refused save, so that the comparison at the end shows that
  // nothing was written to the file.
  const QByteArray otherBytes = bytesOf(other);
  const JEditor::FileItem::REF first = handler().loadItem(sample, JEditor::PropertyBag::create());
  ASSERT_TRUE(first);
  EXPECT_FALSE(handler().addReadOnlyFile(sample));
  EXPECT_TRUE(lastMessage().contains("is open in the project already")) << lastMessage();
  EXPECT_TRUE(log_->errorMentions("is open in the project already"));
  EXPECT_FALSE(handler().addFile(sample)) << "a new file never replaces an open one";
  EXPECT_EQ(handler().itemCount(), 1u);

  const JEditor::FileItem::REF second = handler().addReadOnlyFile(other);
  ASSERT_TRUE(second);
  // The test looks for the refusal in the unchanged file name, the message and the untouched bytes
  // of the other file.
  first->saveAs(other);
  EXPECT_EQ(first->fileName(), sample) << "the item keeps its file";
  EXPECT_TRUE(lastMessage().contains("That file is open in the project.")) << lastMessage();
  EXPECT_EQ(bytesOf(other), otherBytes);
}

}  // namespace
