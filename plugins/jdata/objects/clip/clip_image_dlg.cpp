/*
 * Sets up the clip image form with a fallback object name, the requested modality and a starting
 * size of at least 310 by 185.
 */
#include "clip/clip_image_dlg.h"

namespace JEditor {

ClipImageDlg::ClipImageDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags) : QDialog(parent, flags) {
  setupUi(this);
  setObjectName(QString::fromUtf8(name && *name ? name : "ClipImageDlg"));
  setModal(modal);
  resize(minimumSizeHint().expandedTo(QSize(310, 185)));
}

void ClipImageDlg::languageChange() { retranslateUi(this); }

}  // namespace JEditor
