/*
 * Puts the generated form on a QWizard, with a fixed object name when none is given, and shrinks
 * it to fit whenever its texts are set.
 */
#include "export/maxscript_export_wizard.h"

namespace JEditor {

MaxScriptExportWizard::MaxScriptExportWizard(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QWizard(parent, flags) {
  setupUi(this);
  setObjectName(QString::fromUtf8(name && *name ? name : "MaxScriptExportWizard"));
  setModal(modal);
  languageChange();
}

void MaxScriptExportWizard::languageChange() {
  retranslateUi(this);
  resize(minimumSizeHint());
}

}  // namespace JEditor
