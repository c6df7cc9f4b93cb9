/*
 * Sets up the generated form, its object name and its starting size.
 */
#include "fx_instance/fx_instance_pp.h"

namespace JEditor {

FXInstancePP::FXInstancePP(QWidget* parent, const char* name, Qt::WindowFlags flags) : QWidget(parent, flags) {
  setupUi(this);
  setObjectName(QString::fromUtf8(name && *name ? name : "FXInstancePP"));
  // The larger value counts per dimension: a 300 by 50 hint gives 300 by 69.
  resize(minimumSizeHint().expandedTo(QSize(292, 69)));
}

void FXInstancePP::languageChange() { retranslateUi(this); }

void FXInstancePP::init() {}
void FXInstancePP::destroy() {}

}  // namespace JEditor
