/*
 * Builds the form's widgets first, then names it and sizes it to its minimum hint, but to at least
 * 299 by 273.
 */
#include "fx_cuboid/fxs_cuboid_pp.h"

namespace JEditor {

FXSCuboidPP::FXSCuboidPP(QWidget* parent, const char* name, Qt::WindowFlags flags) : QWidget(parent, flags) {
  setupUi(this);
  setObjectName(QString::fromUtf8(name && *name ? name : "FXSCuboidPP"));
  resize(minimumSizeHint().expandedTo(QSize(299, 273)));
}

void FXSCuboidPP::languageChange() { retranslateUi(this); }

void FXSCuboidPP::init() {}
void FXSCuboidPP::destroy() {}

}  // namespace JEditor
