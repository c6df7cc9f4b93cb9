// What the tests of the J XML export and import wizards share: the answers a user gives the export wizard
// (the ticked type boxes, the databases, the creator package, the output file) and the import wizard (the
// input file, the overwrite box, the target database), scripted into the prompter; and the objects of a
// written document, one "Kind name" for each element below the root, in order.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include "jemanager/scripted_prompter.h"

namespace JDataTest {

struct ExportChoice {
  // The object names of the ticked boxes; every type box unless a test says otherwise.
  QStringList boxes;
  // The file names picked in the database list; none picks "Objects in all Databases".
  QStringList databases;
  // 0 any package, 1 JEditor's, 2 the custom one.
  int creatorMode = 0;
  QString creator;
  QString fileName;
};

struct ImportChoice {
  QString fileName;
  bool overwrite = true;
  // The entry of the target combo; -1 leaves the first.
  int target = -1;
};

// The eleven type boxes of the export wizard's "Select Object Types" page.
QStringList exportTypeBoxes();
// The next form the prompter runs is the export wizard, answered so and finished.
void answerExportWizard(JEditor::ScriptedPrompter& prompter, const ExportChoice& choice);
// The next form is the import wizard, answered so and finished; it records the combo's entries.
void answerImportWizard(JEditor::ScriptedPrompter& prompter, const ImportChoice& choice,
                        QStringList* targets = nullptr);
QStringList objectsOf(const QByteArray& document);

}  // namespace JDataTest
