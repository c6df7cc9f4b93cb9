/*
 * Runs one import from start to finish: it checks that the project has a writable file, shows the
 * wizard, tests the named file and hands the choices to the JML reader. Each early return before
 * importStarted() leaves the scene untouched. Afterwards the target is marked changed and the undo
 * history cleared, but only if the file was readable as JML.
 */
#include "jxml_importer.h"

#include <QtCore/QFileInfo>

#include "file_names.h"
#include "jejwidgets/j_file_handler.h"
#include "jejwidgets/lookups.h"
#include "jemanager/history_manager.h"
#include "jemanager/manager.h"
#include "jemanager/plugin_tool.h"
#include "jemanager/prompter.h"
#include "jml_files.h"
#include "jxml_iw_impl.h"

namespace JEditor {

JXmlImporter::JXmlImporter() { registerWithEditor(this); }

QString JXmlImporter::name() { return QStringLiteral("vesk/jdata/jxmlimporter"); }

QString JXmlImporter::title() { return QStringLiteral("J XML"); }

void JXmlImporter::doImport() {
  JFileHandler* files = getJFileHandler();
  if (!files || files->writableItems().count() == 0) {
    Prompter::information(nullptr, QStringLiteral("Can't import"),
                          QStringLiteral("Can't import XML - there are no writeable J files in the project"));
    return;
  }
  QString fileName;
  bool overwrite = true;
  J::Database target;
  {
    // The answers are copied out before this block ends, because the wizard is destroyed there,
    // ahead of the import itself.
    JXmlIWImpl wizard(nullptr, "JXmlImportWizard", true);
    if (Prompter::current().runForm(wizard) != QDialog::Accepted) return;
    fileName = wizard.filename();
    // The wizard only ensures that some name was typed, so existence and read access are tested
    // here.
    const QFileInfo file(localFileName(fileName));
    if (!file.exists() || !file.isReadable()) {
      Prompter::information(nullptr, QStringLiteral("Can't find/read file"),
                            QStringLiteral("File %1 does not exist or cannot be read").arg(fileName));
      return;
    }
    overwrite = wizard.overwrite();
    target = wizard.targetDatabase();
  }
  emit importStarted();
  bool readable = false;
  // The result decides only the message. importCompleted() follows either way, so that each
  // importStarted() gets its partner.
  if (unpackJmlFile(fileName, overwrite, target, &readable)) {
    Prompter::information(nullptr, QStringLiteral("Complete"),
                          QStringLiteral("J XML has been imported from %1").arg(fileName));
  }
  emit importCompleted();
  // Readable and successful are separate: an import that fails after the document was recognised
  // still marks the target and clears the history.
  if (!readable) return;
  files->markDatabaseChanged(target);
  if (Manager* manager = Manager::instance()) manager->historyManager()->clear();
}

}  // namespace JEditor
