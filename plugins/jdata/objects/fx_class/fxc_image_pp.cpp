/*
 * Builds the image page's widgets from the generated form, names the page and starts it at no less
 * than 346 by 406.
 */
#include "fx_class/fxc_image_pp.h"

namespace JEditor {

FXCImagePP::FXCImagePP(QWidget* parent, const char* name, Qt::WindowFlags flags) : QWidget(parent, flags) {
  setupUi(this);
  setObjectName(QString::fromUtf8(name && *name ? name : "FXCImagePP"));
  resize(minimumSizeHint().expandedTo(QSize(346, 406)));
}

void FXCImagePP::languageChange() { retranslateUi(this); }

}  // namespace JEditor
