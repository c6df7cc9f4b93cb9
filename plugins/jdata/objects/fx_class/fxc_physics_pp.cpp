/*
 * Builds the physics page's widgets from the generated form, names the page and starts it at no
 * less than 356 by 228.
 */
#include "fx_class/fxc_physics_pp.h"

namespace JEditor {

FXCPhysicsPP::FXCPhysicsPP(QWidget* parent, const char* name, Qt::WindowFlags flags) : QWidget(parent, flags) {
  setupUi(this);
  setObjectName(QString::fromUtf8(name && *name ? name : "FXCPhysicsPP"));
  resize(minimumSizeHint().expandedTo(QSize(356, 228)));
}

void FXCPhysicsPP::languageChange() { retranslateUi(this); }

}  // namespace JEditor
