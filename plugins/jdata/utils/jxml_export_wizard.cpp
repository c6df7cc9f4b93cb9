/*
 * Builds the generated form's widgets and falls back to a fixed object name when given a null or
 * empty one.
 */
#include "jxml_export_wizard.h"

namespace JEditor {

JXmlExportWizard::JXmlExportWizard(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QWizard(parent, flags) {
  setupUi(this);
  setObjectName(QString::fromUtf8(name && *name ? name : "JXmlExportWizard"));
  setModal(modal);
}

void JXmlExportWizard::languageChange() { retranslateUi(this); }

}  // namespace JEditor
