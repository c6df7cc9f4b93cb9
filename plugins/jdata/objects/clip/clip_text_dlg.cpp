/*
 * Sets up the form and opens it at 470 by 381 pixels, or larger where the layout's minimum needs
 * more.
 */
#include "clip/clip_text_dlg.h"

namespace JEditor {

ClipTextDlg::ClipTextDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags) : QDialog(parent, flags) {
  setupUi(this);
  setObjectName(QString::fromUtf8(name && *name ? name : "ClipTextDlg"));
  setModal(modal);
  resize(minimumSizeHint().expandedTo(QSize(470, 381)));
}

void ClipTextDlg::languageChange() { retranslateUi(this); }

}  // namespace JEditor
