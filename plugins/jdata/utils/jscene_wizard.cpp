/*
 * Puts the generated form on a QWizard and names it "JSceneWizard" when the caller gives no name.
 */
#include "jscene_wizard.h"

namespace JEditor {

JSceneWizard::JSceneWizard(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QWizard(parent, flags) {
  setupUi(this);
  setObjectName(QString::fromUtf8(name && *name ? name : "JSceneWizard"));
  setModal(modal);
}

void JSceneWizard::languageChange() { retranslateUi(this); }

}  // namespace JEditor
