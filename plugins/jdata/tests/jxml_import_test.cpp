// The J XML import wizard and its importer: no writable file refuses at once; the target combo lists the
// writable files in the handler's order and new objects land in the one chosen; a missing file and a file
// that is no JML document leave the undo history and the files' change marks as they were, and a good import
// ends with an empty history and the target changed.
#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "jemanager/history_manager.h"
#include "jemanager/manager.h"
#include "jml_io_support.h"
#include "jxml_importer.h"
#include "jxml_iw_impl.h"
#include "jxml_wizard_support.h"
#include "scene_tree_support.h"

namespace JDataTest {
namespace {

class JXmlImport : public SceneTree {
 protected:
  // The sample's garden as a zone of another name, alone in a document.
  QString yardDocument() {
    QByteArray garden = elementOf(bytesOf(QString(SAMPLE_SCENE)), "Zone", "garden");
    EXPECT_FALSE(garden.isEmpty());
    garden.replace("name=\"garden\"", "name=\"yard\"");
    writeBytes(path("yard.jml"), jmlDocument({garden}));
    return path("yard.jml");
  }

  static J::Database databaseOf(const JEditor::FileItem::REF& item) {
    return dynamic_cast<JEditor::JFileItem&>(*item).database();
  }
  static JEditor::HistoryManager& history() { return *JEditor::Manager::instance()->historyManager(); }
  static void import() { JEditor::JXmlImporter::instance()->doImport(); }
};

TEST_F(JXmlImport, WithoutAWritableFileTheWizardIsNotShown) {
  ASSERT_TRUE(openSample("read").valid());
  const size_t asked = prompter_->questions().size();
  import();
  ASSERT_EQ(prompter_->questions().size(), asked + 1);
  EXPECT_EQ(lastMessage(), "Can't import / Can't import XML - there are no writeable J files in the project");
}

// The form's texts, its file chooser, and Next on the source page once a file is named.
TEST_F(JXmlImport, TheWizardNamesTheFileAndOffersTheWritableFiles) {
  ASSERT_TRUE(openSample().valid());
  const JEditor::FileItem::REF second = handler().addFile(path("second.j"));
  ASSERT_TRUE(second);
  JEditor::JXmlIWImpl wizard(nullptr, "JXmlImportWizard", true);
  EXPECT_EQ(wizard.windowTitle(), "J XML Import Wizard");
  auto* combo = wizard.findChild<QComboBox*>(QStringLiteral("comboDB_"));
  ASSERT_EQ(combo->count(), 2);
  EXPECT_EQ(combo->itemText(0), "sample.j");
  EXPECT_EQ(combo->itemText(1), "second.j");
  EXPECT_EQ(combo->currentIndex(), 0);
  EXPECT_TRUE(wizard.targetDatabase() == databaseOf(handler().item(0)));
  EXPECT_TRUE(wizard.overwrite()) << "overwriting starts ticked";
  auto* source = wizard.findChild<QWizardPage*>(QStringLiteral("pageSource_"));
  EXPECT_FALSE(source->isComplete());
  prompter_->answerNames({"/tmp/scene"});
  wizard.findChild<QPushButton*>(QStringLiteral("btnChooseFile_"))->click();
  EXPECT_EQ(wizard.filename(), "/tmp/scene.jml");
  EXPECT_EQ(prompter_->questions().back().caption, "Select J XML file to import");
  EXPECT_EQ(prompter_->questions().back().text, "J XML Files (*.jml)");
  EXPECT_TRUE(source->isComplete());
  wizard.findChild<QLineEdit*>(QStringLiteral("edtFilename_"))->clear();
  EXPECT_FALSE(source->isComplete());
}

// New objects go into the file chosen in the combo; the import empties the history and marks that file changed.
TEST_F(JXmlImport, NewObjectsLandInTheChosenFile) {
  ASSERT_TRUE(openSample().valid());
  const JEditor::FileItem::REF second = handler().addFile(path("second.j"));
  ASSERT_TRUE(second);
  ASSERT_TRUE(J::Group::create("undoable", zone("hall").root(), zone("hall").database()).valid());
  tool()->objectCreated(group("undoable"), true);
  ASSERT_EQ(history().undoCount(), 1);
  second->save();
  ASSERT_FALSE(second->shouldSave());
  QStringList targets;
  answerImportWizard(*prompter_, {yardDocument(), true, 1}, &targets);
  import();
  EXPECT_EQ(targets, QStringList({"sample.j", "second.j"}));
  EXPECT_EQ(lastMessage(), "Complete / J XML has been imported from " + path("yard.jml"));
  ASSERT_TRUE(zone("yard").valid());
  EXPECT_TRUE(zone("yard").database() == databaseOf(second));
  EXPECT_TRUE(second->shouldSave());
  EXPECT_EQ(history().undoCount(), 0);
}

// A missing file and one that is no JML document are told; the history keeps its step and the target stays
// unchanged.
TEST_F(JXmlImport, AFileThatCannotBeReadKeepsTheHistoryAndTheChangeMarks) {
  ASSERT_TRUE(openSample().valid());
  const JEditor::FileItem::REF second = handler().addFile(path("second.j"));
  ASSERT_TRUE(second);
  second->save();
  ASSERT_TRUE(J::Group::create("undoable", zone("hall").root(), zone("hall").database()).valid());
  tool()->objectCreated(group("undoable"), true);
  writeBytes(path("text.jml"), "<Zone name=\"yard\"/> and then some text");
  struct Case {
    QString file;
    QString message;
  };
  const std::vector<Case> cases = {
      {path("missing.jml"), "Can't find/read file / File " + path("missing.jml") + " does not exist or cannot be read"},
      {path("text.jml"), "Warnings/Errors during import / Errors and/or Warnings were reported during XML import. "
                         "Check the message log."},
  };
  for (const Case& test : cases) {
    answerImportWizard(*prompter_, {test.file, true, 1});
    import();
    EXPECT_EQ(lastMessage(), test.message);
    EXPECT_EQ(history().undoCount(), 1) << test.file;
    EXPECT_FALSE(second->shouldSave()) << test.file;
    EXPECT_FALSE(zone("yard").valid());
  }
}

}  // namespace
}  // namespace JDataTest
