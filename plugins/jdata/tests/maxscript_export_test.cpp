// The File Export entry "MaxScript": the wizard's Next rules and the ".ms" rule; the walk over zones, groups
// depth first and their instances, each after its geometry, writing only what the 3ds Max exporter made and,
// when asked, what the chosen files hold; an editor-made scene's empty file; Overwrite, Cancel and Append; a
// failed open; and the node names that MaxScript must quote.
#include <QtCore/QFile>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include "common/max_node.h"
#include "export/msew_impl.h"
#include "file_size_limit.h"
#include "jdata_test_support.h"
#include "jejwidgets/j_object_item_builder.h"
#include "jejwidgets/lookups.h"
#include "jemanager/file_exporter.h"
#include "jemanager/manager.h"
#include "jemanager/plugin_manager.h"
#include "jewidgets/list_selector.h"
#include "jewidgets/markup.h"
#include "jserver/concept.h"
#include "jserver/group.h"
#include "jserver/instance.h"
#include "jserver/light.h"
#include "jserver/zone.h"

namespace JDataTest {
namespace {

JEditor::FileExporter* maxScriptExporter() {
  return dynamic_cast<JEditor::FileExporter*>(JEditor::Manager::instance()->pluginManager()->findBuilder(
      QStringLiteral("vesk/core/fileexporter"), QStringLiteral("vesk/jdata/maxscriptexporter")));
}

// Makes the object look like one from the 3ds Max exporter: links it through the creator relation
// to the concept named after that exporter. The concept is created if it can't be found, and later
// calls use the same one.
void markFromMax(const J::Object& object) {
  const QByteArray package = JEditor::Markup::MaxExporterCreator.toUtf8();
  J::Concept max(package.constData());
  if (!max.valid()) max = J::Concept::create(package.constData());
  J::Concept(object).let(JEditor::MarkupImpl::instance().creatorRelation(), max);
}

// Selects the rows whose text is in files, unselects the others and runs the selector's Add slot
// by name. A name that the list doesn't have is passed over in silence, so a missing file shows
// only in what the test checks next.
void pickFiles(QWidget& form, const QStringList& files) {
  auto* selector = form.findChild<ListSelector*>(QStringLiteral("listSelectDatabases_"));
  auto* available = selector->findChild<QListWidget*>(QStringLiteral("listAvailable_"));
  for (int row = 0; row < available->count(); ++row) {
    available->item(row)->setSelected(files.contains(available->item(row)->text()));
  }
  QMetaObject::invokeMethod(selector, "onAddClicked");
}

// Fetches the registered exporter and drives it through its own wizard, with the prompter giving
// the answers. Tests that need objects with the exporter's mark call openMade() first.
class MaxScriptExport : public Editor {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Editor::SetUp());
    exporter_ = maxScriptExporter();
    ASSERT_NE(exporter_, nullptr);
  }
  void TearDown() override {
    // Done while the editor is still up. exists() is asked first because some tests never touch
    // the markup.
    if (JEditor::MarkupImpl::exists()) JEditor::MarkupImpl::instance().cleanup();
    Editor::TearDown();
  }
  // Two files: "made.j" with the zone Hall and what the 3ds Max exporter made in it, and the empty "other.j".
  void openMade() {
    copyBuiltDatabase("base.j", "made.j");
    copyBuiltDatabase("base.j", "other.j");
    openProject(writeProject("level.jep", {path("made.j"), path("other.j")}));
    ASSERT_EQ(handler().itemCount(), 2u);
    const J::Database made = dynamic_cast<JEditor::JFileItem*>(handler().item(0).get())->database();
    const J::Zone hall = J::Zone::create("Hall", made);
    const J::Group first = J::Group::create("First", hall.root(), made);
    // Below, inside this group, gets the mark and must still not appear in the output, which shows
    // that the walk doesn't enter __hidden.
    const J::Group hidden = J::Group::create("__hidden", hall.root(), made);
    const J::Group below = J::Group::create("Below", hidden, made);
    const J::Group outer = J::Group::create("Outer", hall.root(), made);
    const J::Group door = J::Group::create("Big Door", outer, made);
    const J::Light lamp = J::Light::create("Lamp", made);
    // LampA is made first but comes out last: the walk finishes the root's groups before the
    // root's own instances.
    ASSERT_TRUE(J::Instance::create("LampA", lamp, hall.root(), made).valid());
    ASSERT_TRUE(J::Instance::create("LampB", lamp, outer, made).valid());
    // Outer, __hidden and both instances stay unmarked. Outer is walked into without lines of its
    // own, and the instances bring out only their light.
    for (const J::Object& object : {J::Object(first), J::Object(below), J::Object(door), J::Object(lamp)}) {
      ASSERT_TRUE(object.valid());
      markFromMax(object);
    }
  }
  // The builders' own lines of the object.
  static QStringList linesOf(const char* name, unsigned int classType) {
    const J::Object object = J::Object::find(name, classType);
    auto* script = dynamic_cast<JEditor::JOIBMaxScript*>(JEditor::findObjectItemBuilder(object));
    // An object whose builder makes no MaxScript gives an empty list, not a failure.
    return script ? script->maxScript(object) : QStringList();
  }
  // The walk: First, then Outer's Big Door and Outer's LampB after its light, then the root's LampA after it.
  static QStringList expectedLines() {
    // The lamp's lines stand twice: the light is written for each of its instances, not just the
    // first time.
    return linesOf("First", J::Group::classType()) + linesOf("Big Door", J::Group::classType()) +
           linesOf("Lamp", J::Light::classType()) + linesOf("Lamp", J::Light::classType());
  }
  // The wizard answered with the files (none: all objects) and the output file.
  void answerWizard(const QStringList& files, const QString& output) {
    // The lambda runs later, when doExport() opens the wizard, so it captures files and output by
    // value.
    prompter_->answerForm([files, output](QDialog& form) {
      if (!files.isEmpty()) {
        form.findChild<QRadioButton*>(QStringLiteral("rbObjectsDatabase_"))->click();
        pickFiles(form, files);
      }
      form.findChild<QLineEdit*>(QStringLiteral("edtFilename_"))->setText(output);
      return int(QDialog::Accepted);
    });
  }
  QString exportWith(const QStringList& files, const char* name) {
    answerWizard(files, path(name));
    exporter_->doExport();
    return path(name);
  }
  static QStringList fileLines(const QString& fileName) {
    QString text = QString::fromUtf8(bytesOf(fileName));
    // Drops the last line break, so a file of two ended lines gives two entries and not a third
    // empty one. An empty file gives an empty list, where split() would give one empty string.
    if (text.endsWith('\n')) text.chop(1);
    return text.isEmpty() ? QStringList() : text.split('\n');
  }

  JEditor::FileExporter* exporter_ = nullptr;
};

TEST_F(MaxScriptExport, NextOnTheObjectsPageWantsAChosenFileAndOnTheOutputPageAName) {
  // The wizard is used directly and not shown; isComplete() of a page is what enables its Next
  // button.
  JEditor::MSEWImpl wizard;
  EXPECT_EQ(wizard.windowTitle(), "MaxScript Export Wizard");
  EXPECT_TRUE(wizard.pageObjects_->isComplete()) << "all objects at first";
  EXPECT_FALSE(wizard.listSelectDatabases_->isEnabled());
  wizard.rbObjectsDatabase_->click();
  EXPECT_TRUE(wizard.listSelectDatabases_->isEnabled());
  EXPECT_FALSE(wizard.pageObjects_->isComplete()) << "no file chosen";
  wizard.listSelectDatabases_->setAvailableItems({"a.j"});
  pickFiles(wizard, {"a.j"});
  EXPECT_TRUE(wizard.pageObjects_->isComplete());
  QMetaObject::invokeMethod(wizard.listSelectDatabases_, "onRemoveAllClicked");
  EXPECT_FALSE(wizard.pageObjects_->isComplete());
  wizard.rbObjectsAll_->click();
  EXPECT_TRUE(wizard.pageObjects_->isComplete()) << "whatever the selection";
  EXPECT_FALSE(wizard.pageOutput_->isComplete());
  wizard.edtFilename_->setText("out.ms");
  EXPECT_TRUE(wizard.pageOutput_->isComplete());
  wizard.edtFilename_->clear();
  EXPECT_FALSE(wizard.pageOutput_->isComplete());
  EXPECT_TRUE(wizard.pageExport_->isComplete());
}

TEST_F(MaxScriptExport, TheChosenNameGetsMsUnlessItEndsSoInExactlyThatCase) {
  const std::pair<const char*, const char*> names[] = {
      {"scene", "scene.ms"}, {"scene.ms", "scene.ms"}, {"scene.MS", "scene.MS.ms"}, {"scene.txt", "scene.txt.ms"}};
  for (const auto& [given, kept] : names) EXPECT_EQ(JEditor::MSEWImpl::withExtension(given), kept) << given;
  JEditor::MSEWImpl wizard;
  // One name for two clicks: the second chooser finds no answer left and counts as cancelled.
  prompter_->answerNames({path("picked")});
  wizard.btnChooseFile_->click();
  EXPECT_EQ(wizard.edtFilename_->text(), path("picked.ms"));
  EXPECT_EQ(prompter_->questions().back().text, "MaxScript files (*.ms)");
  wizard.btnChooseFile_->click();
  EXPECT_EQ(wizard.edtFilename_->text(), path("picked.ms")) << "a cancelled chooser changes nothing";
}

TEST_F(MaxScriptExport, AnEditorMadeSceneWritesAnEmptyFileAndIsComplete) {
  // Nothing in the sample database carries the exporter's mark, so the walk writes no line, yet
  // the file is made and the export counts as completed.
  openProject(writeProject("level.jep", {sampleDatabase()}));
  QSignalSpy completed(exporter_, &JEditor::FileExporter::exportCompleted);
  const QString written = exportWith({}, "sample.ms");
  ASSERT_TRUE(QFile::exists(written));
  EXPECT_TRUE(bytesOf(written).isEmpty());
  EXPECT_EQ(lastMessage(), QStringLiteral("Complete / MaxScript has been written to %1").arg(written));
  EXPECT_EQ(completed.count(), 1);
  EXPECT_EQ(JEditor::Manager::instance()->busy(), 0);
}

TEST_F(MaxScriptExport, TheWalkWritesTheMaxMadeObjectsGroupsDepthFirstEachInstancesGeometryBeforeIt) {
  ASSERT_NO_FATAL_FAILURE(openMade());
  const QStringList expected = expectedLines();
  // Guards the comparisons below: with an empty list for the lamp they would hold even if the walk
  // lost its instances.
  ASSERT_FALSE(linesOf("Lamp", J::Light::classType()).isEmpty());
  EXPECT_EQ(fileLines(exportWith({}, "all.ms")), expected);
  EXPECT_TRUE(expected.front().startsWith("$First.rotation = (quat "));
  EXPECT_TRUE(linesOf("Big Door", J::Group::classType()).front().startsWith("$'Big Door'.rotation = (quat "))
      << "a name with a blank is quoted";
  EXPECT_EQ(fileLines(exportWith({path("made.j")}, "made.ms")), expected) << "the chosen file holds them all";
  EXPECT_EQ(fileLines(exportWith({path("other.j")}, "other.ms")), QStringList()) << "none in the other file";
}

TEST_F(MaxScriptExport, AGroupOutsideTheChosenFilesIsStillWalkedInto) {
  ASSERT_NO_FATAL_FAILURE(openMade());
  const J::Database made = dynamic_cast<JEditor::JFileItem*>(handler().item(0).get())->database();
  const J::Database other = dynamic_cast<JEditor::JFileItem*>(handler().item(1).get())->database();
  // An object's file need not be its parent's: Away hangs under Hall's root from made.j but is
  // stored in other.j, and Home below it is in made.j again. Choosing made.j must leave out Away's
  // lines without cutting off Home.
  const J::Group away = J::Group::create("Away", J::Zone::find("Hall").root(), other);
  ASSERT_TRUE(away.valid());
  const J::Group home = J::Group::create("Home", away, made);
  ASSERT_TRUE(home.valid());
  ASSERT_TRUE(tool()->database(away) == other && tool()->database(home) == made);
  markFromMax(away);
  markFromMax(home);
  // Both new groups come after Outer and before LampA's light, so the two expected lists differ
  // only in Away's lines.
  const QStringList before = linesOf("First", J::Group::classType()) + linesOf("Big Door", J::Group::classType()) +
                             linesOf("Lamp", J::Light::classType());
  const QStringList lamp = linesOf("Lamp", J::Light::classType());
  EXPECT_EQ(fileLines(exportWith({path("made.j")}, "made.ms")),
            before + linesOf("Home", J::Group::classType()) + lamp);
  EXPECT_EQ(fileLines(exportWith({}, "all.ms")),
            before + linesOf("Away", J::Group::classType()) + linesOf("Home", J::Group::classType()) + lamp);
}

TEST_F(MaxScriptExport, AnExistingFileIsOverwrittenKeptOrAppendedTo) {
  ASSERT_NO_FATAL_FAILURE(openMade());
  const QStringList expected = expectedLines();
  const QString target = path("old.ms");
  writeBytes(target, "-- old\n");
  // The values are the positions of the buttons in the question, which is what answerButton() is
  // given.
  enum { Overwrite, Cancel, Append };
  // The three runs build on each other: Cancel leaves the old line, Append puts the export after
  // it, and Overwrite then removes the old line and the appended ones.
  answerWizard({}, target);
  prompter_->answerButton(Cancel);
  exporter_->doExport();
  EXPECT_EQ(bytesOf(target), "-- old\n");
  const JEditor::ScriptedPrompter::Question& asked = prompter_->questions().back();
  EXPECT_EQ(asked.caption, "Overwrite file ?");
  EXPECT_EQ(asked.text, QStringLiteral("The file %1 already exists. Do you want to overwrite it erasing  current "
                                       "contents or append to the file ?")
                            .arg(target));
  EXPECT_EQ(asked.buttons, (QStringList{"&Overwrite", "&Cancel", "&Append"}));
  answerWizard({}, target);
  prompter_->answerButton(Append);
  exporter_->doExport();
  EXPECT_EQ(fileLines(target), QStringList{"-- old"} + expected);
  answerWizard({}, target);
  prompter_->answerButton(Overwrite);
  exporter_->doExport();
  EXPECT_EQ(fileLines(target), expected);
}

TEST_F(MaxScriptExport, AFileInAMissingFolderIsToldAndNotComplete) {
  const QString target = path("missing") + "/out.ms";
  answerWizard({}, target);
  // The open fails before exportStarted is signalled, so listeners hear of no start.
  QSignalSpy started(exporter_, &JEditor::FileExporter::exportStarted);
  exporter_->doExport();
  EXPECT_EQ(lastMessage(), QStringLiteral("File open failed / Could not open file %1").arg(target));
  EXPECT_EQ(started.count(), 0);
}

TEST_F(MaxScriptExport, AFailedWriteIsToldNotCompleteAndKeepsTheOldFile) {
  ASSERT_NO_FATAL_FAILURE(openMade());
  const QString target = path("old.ms");
  writeBytes(target, "-- old\n");
  answerWizard({}, target);
  // Button 0 is Overwrite. The old text must survive all the same, so it may be replaced only once
  // the new text is written in full.
  prompter_->answerButton(0);
  {
    // The limit lasts only for this block. 16 bytes can't hold even the first line, which begins
    // with the 24 characters "$First.rotation = (quat ".
    const FileSizeLimit limit(16);
    exporter_->doExport();
  }
  EXPECT_EQ(lastMessage(), QStringLiteral("File write failed / Could not write file %1").arg(target));
  EXPECT_EQ(bytesOf(target), "-- old\n");
}

TEST(MaxNode, PlainNamesStayAndOthersAreQuotedWithQuotesAndBackslashesEscaped) {
  // A name stays bare when it has only ASCII letters, digits and underscores and doesn't begin
  // with a digit. Others go in single quotes, with a backslash before each quote or backslash:
  // it's becomes $'it\'s' and a\b becomes $'a\\b'. The empty name is quoted too.
  const std::pair<QString, QString> names[] = {
      {"Door_1", "$Door_1"},         {"_x", "$_x"},          {"Big Door", "$'Big Door'"},
      {"1st", "$'1st'"},             {"it's", "$'it\\'s'"},  {"a\\b", "$'a\\\\b'"},
      {QString::fromUtf8("Tür"), QString::fromUtf8("$'Tür'")}, {"a.b", "$'a.b'"}, {"", "$''"}};
  for (const auto& [name, node] : names) EXPECT_EQ(JEditor::maxNode(name), node) << name;
}

}  // namespace
}  // namespace JDataTest
