/*
 * Applies the shared dialog set-up; call it after setupUi, which creates the Help button passed
 * in.
 */
#include "pr_dialog.h"

#include "jejwidgets/small_icons.h"

namespace JEditor {

void setUpPreRequisitesDialog(QDialog& dialog, QPushButton* helpButton, const char* helpPage) {
  dialog.setModal(true);
  DlgHelpers::addHelp(&dialog, helpButton, helpPage);
  dialog.setWindowIcon(QIcon(newObjectDialogIcon()));
}

}  // namespace JEditor
