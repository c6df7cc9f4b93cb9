// The JML items over the demo's sample scene: it opens into a working database of its own, and what it saves
// reads into a fresh database with the data shell and exports byte for byte like the original; a file read
// with warnings is saved only when the user agrees. Bad files (a truncated database, a text named ".j", a
// ".jml" that is no XML or has another root) are refused with an error while the project's other files open,
// and stay in the project, unwritten.
#include <gtest/gtest.h>

#include <QtCore/QFile>

#include "jdata_test_support.h"
#include "jemanager/project_content.h"
#include "jkit_testing/program_location.h"
#include "jserver/zone.h"

namespace {

using JDataTest::bytesOf;
using JDataTest::writeBytes;

class JmlItem : public JDataTest::Editor {
 protected:
  // The file that the data shell exports after importing the document into a fresh database.
  QByteArray shellRoundTrip(const QString& document, const char* name) {
    const std::string database = std::string(name) + ".j";
    const std::string out = folder_.file(std::string(name) + ".jml");
    const JkitTesting::CommandOutcome imported = JDataTest::runJds(
        folder_.path(), "newfile " + database + " -c 'importXML \"" + document.toStdString() + "\"'");
    EXPECT_EQ(imported.status, 0) << imported.output;
    const JkitTesting::CommandOutcome exported =
        JDataTest::runJds(folder_.path(), "r " + database + " -c 'exportXML \"" + out + "\"'");
    EXPECT_EQ(exported.status, 0) << exported.output;
    return bytesOf(QString::fromStdString(out));
  }
};

TEST_F(JmlItem, TheSampleSceneOpensAndItsSaveReadsBackByteForByte) {
  const QString scene = path("scene.jml");
  ASSERT_TRUE(QFile::copy(QString(SAMPLE_SCENE), scene));
  const JEditor::FileItem::REF item = handler().loadItem(scene, JEditor::PropertyBag::create());
  ASSERT_TRUE(item);
  auto* file = dynamic_cast<JEditor::JFileItem*>(item.get());
  EXPECT_EQ(file->kind(), JEditor::JFileItem::JmlFile);
  const J::Database database = file->database();
  ASSERT_TRUE(database.valid());
  EXPECT_EQ(database.access(), J::Database::kReadModifyCreate);
  EXPECT_TRUE(J::Zone::find("hall", database).valid());
  EXPECT_TRUE(J::Zone::find("garden", database).valid());
  EXPECT_EQ(workingFiles().size(), 1);

  const size_t asked = prompter_->questions().size();
  prompter_->answerButton(0);
  item->saveAs(path("saved.jml"));
  if (prompter_->questions().size() > asked) {
    EXPECT_EQ(prompter_->questions().back().caption, "Save JML File") << "the sample reads with a warning";
  }
  ASSERT_TRUE(QFile::exists(path("saved.jml")));
  EXPECT_EQ(item->fileName(), path("saved.jml"));
  EXPECT_EQ(shellRoundTrip(path("saved.jml"), "fresh").toStdString(),
            bytesOf(QString(SAMPLE_SCENE)).toStdString());
  ASSERT_TRUE(QFile::remove(path("saved.jml")));
  item->save();
  EXPECT_EQ(shellRoundTrip(path("saved.jml"), "again").toStdString(),
            bytesOf(QString(SAMPLE_SCENE)).toStdString());
  item->close();
  EXPECT_TRUE(workingFiles().isEmpty());
}

TEST_F(JmlItem, AFileReadWithWarningsIsSavedOnlyWhenTheUserAgrees) {
  const QString scene = path("scene.jml");
  writeBytes(scene, "<?xml version=\"1.0\"?>\n<JObjects majorVer=\"1\" minorVer=\"0\">\n"
                    "<Zone name=\"hall\" majorVer=\"1\" minorVer=\"0\"/>\n<Nothing name=\"odd\"/>\n</JObjects>\n");
  const QByteArray original = bytesOf(scene);
  const JEditor::FileItem::REF item = handler().loadItem(scene, JEditor::PropertyBag::create());
  ASSERT_TRUE(item);
  EXPECT_EQ(lastMessage(), "Warnings/Errors during import / Errors and/or Warnings were reported during XML "
                           "import. Check the message log.");
  prompter_->answerButton(1);
  item->save();
  EXPECT_EQ(prompter_->questions().back().caption, "Save JML File");
  EXPECT_EQ(bytesOf(scene), original) << "the user said no";
  prompter_->answerButton(0);
  item->save();
  EXPECT_NE(bytesOf(scene), original);
  EXPECT_TRUE(bytesOf(scene).contains("hall"));
}

TEST_F(JmlItem, BadFilesAreRefusedWithAnErrorAndStayInTheProjectUnwritten) {
  struct Case {
    const char* name;
    QByteArray bytes;
  };
  const QString sample = sampleDatabase();
  const std::vector<Case> cases = {
      {"truncated.j", bytesOf(sample).left(600)},
      {"text.j", "just some text\n"},
      {"noxml.jml", "this is no XML <at all"},
      {"other.jml", "<?xml version=\"1.0\"?>\n<Scene><Zone name=\"hall\"/></Scene>\n"},
  };
  QStringList listed = {sample};
  for (const Case& test : cases) {
    writeBytes(path(test.name), test.bytes);
    listed.append(path(test.name));
  }
  const QString project = writeProject("bad.jep", listed);
  openProject(project);
  ASSERT_EQ(handler().itemCount(), 1u) << "the good database opens";
  EXPECT_EQ(handler().item(0)->fileName(), sample);
  for (const Case& test : cases) {
    EXPECT_TRUE(log_->errorMentions("Couldn't open J File " + path(test.name).toStdString())) << test.name;
  }
  EXPECT_TRUE(files().saveAll());
  bool closed = true;
  files().closeOpenFiles(&closed);
  ASSERT_TRUE(closed);
  for (const Case& test : cases) EXPECT_EQ(bytesOf(path(test.name)), test.bytes) << test.name << " is not written";
  JEditor::ProjectContent content;
  QString error;
  ASSERT_TRUE(JEditor::readProjectContent(project, content, error)) << error;
  QStringList kept;
  for (const JEditor::ProjectFileEntry& entry : content.files) kept.append(entry.name);
  for (const Case& test : cases) EXPECT_TRUE(kept.contains(path(test.name))) << test.name << " stays listed";
  EXPECT_TRUE(workingFiles().isEmpty()) << workingFiles().join(", ");
}

}  // namespace
