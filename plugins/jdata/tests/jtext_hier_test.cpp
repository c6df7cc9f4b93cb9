// The File Export entry "J Hierarchy (text)": a zone with its groups written as the one-zone example, each
// section underlined as long as its label, internal objects and children without a builder left out, an empty
// file without a database, the ".txt" rule, the overwrite question, a target in a missing folder, and a
// cancel after the first section.
#include <QtCore/QFile>
#include <QtTest/QSignalSpy>

#include "export/jtext_hier_exporter.h"
#include "file_size_limit.h"
#include "jdata_test_support.h"
#include "jejwidgets/j_object_item_builder.h"
#include "jejwidgets/lookups.h"
#include "jemanager/file_exporter.h"
#include "jemanager/manager.h"
#include "jemanager/plugin_manager.h"
#include "jserver/concept.h"
#include "jserver/group.h"
#include "jserver/zone.h"

namespace JDataTest {
namespace {

// Exports the object hierarchy of a project as text and checks the file, the signals and the
// messages. The fixture takes the exporter from the plug-in manager; a test then scripts the
// prompter's answers, calls doExport and reads the written bytes back. Answers have to be queued
// before the export that asks for them. One test goes round the dialogs and has a writer put a
// single object into a string, so that it can pass a builder of its own.
JEditor::FileExporter* hierarchyExporter() {
  return dynamic_cast<JEditor::FileExporter*>(JEditor::Manager::instance()->pluginManager()->findBuilder(
      QStringLiteral("vesk/core/fileexporter"), QStringLiteral("vesk/jdata/jtexthierexporter")));
}

// One final line feed is dropped, as split would otherwise add an empty last line. A blank line
// that closes a section stays visible: "a\n\n" gives "a" and "". An empty file gives one empty
// string, not an empty list.
QStringList linesOf(const QString& fileName) {
  QString text = QString::fromUtf8(bytesOf(fileName));
  if (text.endsWith('\n')) text.chop(1);
  return text.split('\n');
}

// A class whose children are a group and a concept of a class without a builder.
class StrayChildBuilder : public JEditor::JObjectItemBuilder {
 public:
  StrayChildBuilder(const J::Concept& group, const J::Concept& stray) : group_(group), stray_(stray) {}
  QString name() override { return QStringLiteral("JtStray"); }
  QString label() override { return QStringLiteral("Stray"); }
  unsigned int classType() override { return J::Zone::classType(); }
  Utils::Vector<J::Concept> children(const J::Object&) override {
    Utils::Vector<J::Concept> concepts;
    // The stray comes first on purpose: the group after it must still be written, so leaving out a
    // child may not end the loop over its siblings.
    concepts.add(stray_);
    concepts.add(group_);
    return concepts;
  }

 private:
  J::Concept group_;
  J::Concept stray_;
};

// Cancels once the first builder after the zones is done.
class CancellingPrompter : public JEditor::ScriptedPrompter {
 public:
  std::unique_ptr<Progress> progress(const ProgressRequest& request) override {
    // Called for its side effects alone; the Progress it returns is dropped in favour of the
    // cancelling one.
    ScriptedPrompter::progress(request);
    struct Cancelling : Progress {
      void setValue(int value) override { last = value; }
      // Values 0 and 1 let the export go on; from 2 onwards every query answers that the user
      // cancelled.
      bool wasCanceled() override { return last >= 2; }
      int last = 0;
    };
    return std::make_unique<Cancelling>();
  }
};

class TextHierarchy : public Editor {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Editor::SetUp());
    exporter_ = hierarchyExporter();
    ASSERT_NE(exporter_, nullptr);
  }
  // A project over the base database with the zone Main, its groups Root and the internal __hidden with a
  // group below it.
  void openMain() {
    // The group Below has an ordinary name, so its absence from the file can only come from its
    // internal parent: leaving out an object has to leave out what is under it.
    openProject(writeProject("level.jep", {path("base.j")}));
    ASSERT_EQ(handler().itemCount(), 1u);
    const J::Database database = dynamic_cast<JEditor::JFileItem*>(handler().item(0).get())->database();
    zone_ = J::Zone::create("Main", database);
    ASSERT_TRUE(zone_.valid());
    ASSERT_TRUE(J::Group::create("Root", zone_.root(), database).valid());
    const J::Group hidden = J::Group::create("__hidden", zone_.root(), database);
    ASSERT_TRUE(J::Group::create("Below", hidden, database).valid());
  }
  // Returns the name as answered, without an extension the exporter may add: for "plain" the file
  // written is plain.txt, so the result is no use for reading that file.
  QString exportTo(const char* name) {
    prompter_->answerNames({path(name)});
    exporter_->doExport();
    return path(name);
  }

  JEditor::FileExporter* exporter_ = nullptr;
  J::Zone zone_;
};

TEST_F(TextHierarchy, TheZoneSectionIsTheOneZoneExampleAndEverySectionIsUnderlinedAsLongAsItsLabel) {
  ASSERT_NO_FATAL_FAILURE(openMain());
  QSignalSpy started(exporter_, &JEditor::FileExporter::exportStarted);
  QSignalSpy completed(exporter_, &JEditor::FileExporter::exportCompleted);
  const QStringList lines = linesOf(exportTo("hierarchy.txt"));
  ASSERT_GE(lines.size(), 6);
  EXPECT_EQ(lines.mid(0, 6), (QStringList{"Zones", "-----", "", "  Zone: Main", "    Group: Root", ""}));
  for (int index = 0; index + 1 < lines.size(); ++index) {
    // A heading is an unindented, non-empty line that is the first one or follows a blank line. An
    // underline is skipped because the line before it is its heading. "Zones" has five letters and
    // so needs five dashes.
    if (index > 0 && !lines[index - 1].isEmpty()) continue;
    if (lines[index].isEmpty() || lines[index].startsWith(' ')) continue;
    EXPECT_EQ(lines[index + 1], QString(lines[index].size(), '-')) << lines[index];
  }
  for (const QString& line : lines) {
    EXPECT_FALSE(line.endsWith(" ()")) << line;
    EXPECT_FALSE(line.contains("__hidden") || line.contains("Below")) << line;
  }
  EXPECT_EQ(started.count(), 1);
  EXPECT_EQ(completed.count(), 1);
  EXPECT_EQ(prompter_->questions().back().text, "Exporting hierarchy...");
  EXPECT_EQ(JEditor::Manager::instance()->busy(), 0);
  EXPECT_EQ(bytesOf(path("hierarchy.txt")).count('\r'), 0) << "line feeds only";
}

TEST_F(TextHierarchy, AChildWhoseClassHasNoBuilderIsLeftOutWithItsSubtree) {
  ASSERT_NO_FATAL_FAILURE(openMain());
  const J::Database database = dynamic_cast<JEditor::JFileItem*>(handler().item(0).get())->database();
  const J::Concept stray = J::Concept::create("JtNoSuchClass$Lost", J::Concept(), database);
  ASSERT_TRUE(stray.valid());
  // The zone is written through this builder instead of its usual one, which is why the expected
  // text starts with "Stray" and holds the children listed above. The group is still labelled by
  // the builder of its own class.
  StrayChildBuilder builder(J::Concept(J::Group::find("Root")), stray);
  JEditor::JTextHierExporter writer;
  writer.postStart();
  QString text;
  QTextStream out(&text);
  writer.writeObject(out, zone_, builder);
  out.flush();
  EXPECT_EQ(text, "Stray: Main\n  Group: Root\n");
}

TEST_F(TextHierarchy, WithoutADatabaseTheFileIsEmpty) {
  const QString written = exportTo("empty.txt");
  // Checked apart from the content, so that an export which wrote nothing at all cannot pass for
  // an empty file.
  ASSERT_TRUE(QFile::exists(written));
  EXPECT_TRUE(bytesOf(written).isEmpty());
}

// The extension is added, not exchanged: "scene.doc" becomes "scene.doc.txt". A name already
// ending in ".txt" keeps its own capitals.
TEST_F(TextHierarchy, TheNameGetsTxtUnlessItEndsSoInAnyCase) {
  const std::pair<const char*, const char*> names[] = {
      {"scene", "scene.txt"}, {"scene.doc", "scene.doc.txt"}, {"scene.TXT", "scene.TXT"}, {"scene.Txt", "scene.Txt"}};
  for (const auto& [given, kept] : names) {
    EXPECT_EQ(JEditor::JTextHierExporter::withExtension(QString::fromUtf8(given)), kept);
  }
  exportTo("plain");
  EXPECT_TRUE(QFile::exists(path("plain.txt")));
}

TEST_F(TextHierarchy, NoToTheOverwriteQuestionKeepsTheFileAndYesReplacesIt) {
  writeBytes(path("old.txt"), "keep me\n");
  prompter_->answerNames({path("old.txt")});
  // Answers are button positions: 1 is "&No" and 0 is "&Yes". No project is open, so after "&Yes"
  // an empty file proves that the old text is gone.
  prompter_->answerButton(1);
  exporter_->doExport();
  EXPECT_EQ(bytesOf(path("old.txt")), "keep me\n");
  const JEditor::ScriptedPrompter::Question& asked = prompter_->questions().back();
  EXPECT_EQ(asked.caption, "Overwrite hierarchy file ?");
  EXPECT_EQ(asked.text,
            QStringLiteral("The file %1 already exists. Doyou want to overwrite it ?").arg(path("old.txt")));
  EXPECT_EQ(asked.buttons, (QStringList{"&Yes", "&No"}));
  prompter_->answerNames({path("old.txt")});
  prompter_->answerButton(0);
  exporter_->doExport();
  EXPECT_TRUE(bytesOf(path("old.txt")).isEmpty());
}

TEST_F(TextHierarchy, ATargetInAMissingFolderIsTold) {
  const QString target = path("missing") + "/hierarchy.txt";
  prompter_->answerNames({target});
  QSignalSpy started(exporter_, &JEditor::FileExporter::exportStarted);
  exporter_->doExport();
  EXPECT_EQ(lastMessage(),
            QStringLiteral("Can't open file for writing / Failed to open file '%1' for writing").arg(target));
  // The file is opened before the start is announced, so a target that cannot be opened sends no
  // exportStarted.
  EXPECT_EQ(started.count(), 0);
}

TEST_F(TextHierarchy, AFailedWriteIsToldAndKeepsTheOldFile) {
  openProject(writeProject("level.jep", {sampleDatabase()}));
  writeBytes(path("old.txt"), "keep me\n");
  prompter_->answerNames({path("old.txt")});
  prompter_->answerButton(0);
  QSignalSpy completed(exporter_, &JEditor::FileExporter::exportCompleted);
  {
    // The heading "Zones", its underline and the blank line take 6 + 6 + 1 = 13 bytes, so 16 is
    // passed as soon as a zone follows. The block ends the limit before the checks below. Since
    // the old text must survive, output may not go into the target before it is complete.
    const FileSizeLimit limit(16);
    exporter_->doExport();
  }
  EXPECT_EQ(lastMessage(),
            QStringLiteral("Can't write file / Failed to write the hierarchy to '%1'").arg(path("old.txt")));
  EXPECT_EQ(bytesOf(path("old.txt")), "keep me\n");
  EXPECT_EQ(completed.count(), 1) << "the export's end is still announced";
}

TEST_F(TextHierarchy, CancelAfterTheFirstSectionLeavesCompleteSectionsAndCompletes) {
  openProject(writeProject("level.jep", {sampleDatabase()}));
  const QStringList whole = linesOf(exportTo("whole.txt"));
  // Assigning the new prompter directly would construct it while the old one still exists; the
  // reset keeps the two from overlapping. The complete export has to be made before this, with the
  // prompter that does not cancel.
  prompter_.reset();
  prompter_ = std::make_unique<CancellingPrompter>();
  QSignalSpy completed(exporter_, &JEditor::FileExporter::exportCompleted);
  const QByteArray cut = bytesOf(exportTo("cut.txt"));
  EXPECT_EQ(completed.count(), 1);
  EXPECT_TRUE(cut.endsWith("\n\n")) << "the last section is whole";
  const QStringList lines = linesOf(path("cut.txt"));
  // Fewer lines show that the cancel took effect; the comparison with the start of the complete
  // export shows that nothing before the cut was changed or skipped.
  EXPECT_LT(lines.size(), whole.size());
  EXPECT_EQ(lines, whole.mid(0, lines.size()));
}

}  // namespace
}  // namespace JDataTest
