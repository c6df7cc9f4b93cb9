// The JML export and import of the plug-in: the export writes the named objects of one database in the
// order of their concepts' names, but no internal object, no clip named "DEFAULT" and nothing of another
// database; the import overwrites nothing and is false when it logged a warning.
#include <gtest/gtest.h>

#include "jdata_test_support.h"
#include "jml_files.h"
#include "jkit_testing/program_location.h"
#include "jserver/clip.h"
#include "jserver/group.h"
#include "jserver/zone.h"

namespace {

using JDataTest::bytesOf;

// The first two tests open databases straight through the engine, without file items; the filter
// test goes through the handler because it needs items that can become changed.
class JmlFiles : public JDataTest::Editor {
 protected:
  J::Database newDatabase(const char* name) {
    return J::Database::open(path(name).toUtf8().constData(), J::Database::kReadModifyCreate);
  }
};

TEST_F(JmlFiles, TheExportWritesTheDatabasesOwnObjectsInTheOrderOfTheirNames) {
  const J::Database database = newDatabase("export.j");
  const J::Database other = newDatabase("other.j");
  ASSERT_TRUE(database.valid() && other.valid());
  const J::Zone zone = J::Zone::create("yard", database);
  // Created out of order on purpose. By character code "B" (66) comes before "a" (97) and "b"
  // (98), so neither the order of creation nor an order that ignores case would pass.
  for (const char* name : {"b", "__marker", "B", "a", "DEFAULT"}) {
    ASSERT_TRUE(J::Group::create(name, zone.root(), database).valid()) << name;
  }
  // The same name is given to a group above and a clip here, which shows that the exclusion
  // depends on the class as well as the name.
  ASSERT_TRUE(J::Clip::create("DEFAULT", "text/plain", database).valid());
  ASSERT_TRUE(J::Clip::create("notes", "text/plain", database).valid());
  ASSERT_TRUE(J::Zone::create("elsewhere", other).valid());

  ASSERT_TRUE(JEditor::exportJmlFile(path("export.jml"), database));
  const std::string text = bytesOf(path("export.jml")).toStdString();
  // Gives the offset of the first match, or npos when the text is absent; comparing two offsets
  // therefore compares the order of writing.
  const auto at = [&text](const std::string& element) { return text.find(element); };
  EXPECT_EQ(at("__marker"), std::string::npos) << text;
  EXPECT_EQ(at("elsewhere"), std::string::npos) << "another database's zone";
  EXPECT_EQ(at("<Clip name=\"DEFAULT\""), std::string::npos) << "the clip named DEFAULT";
  EXPECT_NE(at("<Clip name=\"notes\""), std::string::npos);
  EXPECT_NE(at("<Group name=\"DEFAULT\""), std::string::npos) << "a group may be named DEFAULT";
  ASSERT_NE(at("<Group name=\"B\""), std::string::npos) << text;
  EXPECT_LT(at("<Group name=\"B\""), at("<Group name=\"a\"")) << "character codes: upper case first";
  EXPECT_LT(at("<Group name=\"a\""), at("<Group name=\"b\""));

  ASSERT_TRUE(JEditor::writeEmptyJmlFile(path("empty.jml")));
  EXPECT_FALSE(JEditor::exportJmlFile(path("missing/folder/x.jml"), database)) << "a file that cannot be written";
}

TEST_F(JmlFiles, TheImportOverwritesNothingAndIsFalseWhenItLoggedAWarning) {
  const J::Database target = newDatabase("target.j");
  ASSERT_TRUE(target.valid());
  bool readable = false;
  // The two results are separate: false means that a warning was logged, while readable tells
  // whether the file could be read. The objects are imported all the same, as the lookup of "hall"
  // shows.
  EXPECT_FALSE(JEditor::importJmlFile(QString(SAMPLE_SCENE), target, &readable))
      << "the sample reads with a warning";
  EXPECT_TRUE(readable);
  ASSERT_TRUE(J::Zone::find("hall", target).valid());
  // Cleared so that the warning checked below can only come from the second import.
  log_->clear();
  const J::Database second = newDatabase("second.j");
  JEditor::importJmlFile(QString(SAMPLE_SCENE), second, &readable);
  EXPECT_TRUE(log_->warningMentions("already exists in a different database - not importing"));
  EXPECT_FALSE(J::Zone::find("garden", second).valid()) << "the garden lives in the first database";
  // A missing file also returns false; only readable tells it from a file that was read with
  // warnings.
  EXPECT_FALSE(JEditor::importJmlFile(path("nothing.jml"), second, &readable));
  EXPECT_FALSE(readable);
}

// Which existing objects an import may update: only with overwrite, only in a database open for writing;
// one that lives in another database than the target is told of, and both files become changed.
TEST_F(JmlFiles, TheUnpackerFilterUpdatesAnExistingObjectOnlyWhereItMayBeWritten) {
  const QString sample = sampleDatabase();
  const JEditor::FileItem::REF target = handler().addFile(path("target.j"));
  const JEditor::FileItem::REF writable = handler().addFile(path("writable.j"));
  const JEditor::FileItem::REF readOnly = handler().addReadOnlyFile(sample);
  ASSERT_TRUE(target && writable && readOnly);
  // The cast result is used unchecked, so pass only items of database files.
  const auto databaseOf = [](const JEditor::FileItem::REF& item) {
    return dynamic_cast<JEditor::JFileItem*>(item.get())->database();
  };
  const J::Zone own = J::Zone::create("own", databaseOf(writable));
  const J::Zone fixed = J::Zone::find("hall", databaseOf(readOnly));
  ASSERT_TRUE(own.valid() && fixed.valid());
  // One call of the filter: into is the import's target and may be invalid, existing is the object
  // already found and is invalid for a new one. The field warned covers only the text about a
  // different database, not other messages.
  struct Case {
    bool overwrite;
    J::Database into;
    J::Object existing;
    bool accepted;
    bool warned;
    const char* what;
  };
  // Rows two and three differ only in the target: "own" lives in writable.j, so keeping it is
  // worth a warning when the import goes to target.j but not when it goes to writable.j. Row four
  // shows that overwrite does not open a read-only database.
  const std::vector<Case> cases = {
      {false, databaseOf(target), J::Object(), true, false, "a new object"},
      {false, databaseOf(target), own, false, true, "kept in another database"},
      {false, databaseOf(writable), own, false, false, "kept where it lives, silently"},
      {true, databaseOf(target), fixed, false, false, "a read-only database is not written"},
      {true, databaseOf(writable), own, true, false, "updated in the target"},
      {true, J::Database(), own, true, false, "no target: where it lives"},
      {true, databaseOf(target), own, true, false, "updated where it lives"},
  };
  for (const Case& test : cases) {
    // Without this the warning of the second row would still be found in the third, which expects
    // none.
    log_->clear();
    JEditor::XmlUnpackerFilter filter(test.overwrite, test.into);
    // The name "x" matches no object here; the outcome follows from the existing object passed in,
    // not from a lookup by name.
    EXPECT_EQ(filter.accept("Zone", "x", test.existing, "", 1, 0), test.accepted) << test.what;
    EXPECT_EQ(log_->warningMentions("already exists in a different database - not importing"), test.warned)
        << test.what;
    // The target is handed back unchanged even where accept refused the object, and also when it
    // is invalid.
    EXPECT_TRUE(filter.targetDatabase("Zone", "x") == test.into) << test.what;
  }
  // The marks add up over the whole loop, so these checks tell which files changed in any row, not
  // in one alone.
  EXPECT_TRUE(target->shouldSave()) << "the last case changed the target's file";
  EXPECT_TRUE(writable->shouldSave()) << "and the file of the object's database";
  EXPECT_FALSE(readOnly->shouldSave());
  // The files stay open: the editor's shutdown closes them while the engine still runs.
}

}  // namespace
