/*
 * Builds the form's widgets, then names the dialog, "SimDlg" for a null or empty name.
 */
#include "simulation/sim_dlg.h"

namespace JEditor {

SimDlg::SimDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags) : QDialog(parent, flags) {
  setupUi(this);
  setObjectName(QString::fromUtf8(name && *name ? name : "SimDlg"));
  setModal(modal);
}

}  // namespace JEditor
