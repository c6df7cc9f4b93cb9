/*
 * Builds the form from its generated Ui class and opens it at 822 by 437, or larger where the
 * layout needs it.
 */
#include "mastering/clumper_dlg.h"

namespace JEditor {

ClumperDlg::ClumperDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags) {
  setupUi(this);
  setObjectName(QString::fromUtf8(name && *name ? name : "ClumperDlg"));
  setModal(modal);
  resize(minimumSizeHint().expandedTo(QSize(822, 437)));
}

void ClumperDlg::languageChange() { retranslateUi(this); }

}  // namespace JEditor
