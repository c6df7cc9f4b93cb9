/*
 * Builds the import wizard's widgets from the generated form, names it, using "JXmlImportWizard"
 * for a null or empty name, and sets its modality.
 */
#include "jxml_import_wizard.h"

namespace JEditor {

JXmlImportWizard::JXmlImportWizard(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QWizard(parent, flags) {
  setupUi(this);
  setObjectName(QString::fromUtf8(name && *name ? name : "JXmlImportWizard"));
  setModal(modal);
}

void JXmlImportWizard::languageChange() { retranslateUi(this); }

}  // namespace JEditor
