/*
 * Builds the form's widgets and sets the dialog's name, "ExplosionDlg" when none is given, its
 * modality and its starting size.
 */
#include "explosion/explosion_dlg.h"

namespace JEditor {

ExplosionDlg::ExplosionDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags) {
  setupUi(this);
  setObjectName(QString::fromUtf8(name && *name ? name : "ExplosionDlg"));
  setModal(modal);
  resize(size().expandedTo(minimumSizeHint()));
}

}  // namespace JEditor
