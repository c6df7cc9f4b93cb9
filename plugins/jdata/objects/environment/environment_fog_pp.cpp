/*
 * Sets up the generated fog form, falling back to the class name for a null or empty name.
 */
#include "environment/environment_fog_pp.h"

namespace JEditor {

EnvironmentFogPP::EnvironmentFogPP(QWidget* parent, const char* name, Qt::WindowFlags flags) : QWidget(parent, flags) {
  setupUi(this);
  setObjectName(QString::fromUtf8(name && *name ? name : "EnvironmentFogPP"));
  // Opens at 314 by 271, or larger where the layout's minimum needs it.
  resize(minimumSizeHint().expandedTo(QSize(314, 271)));
}

void EnvironmentFogPP::languageChange() { retranslateUi(this); }

void EnvironmentFogPP::init() {}
void EnvironmentFogPP::destroy() {}

}  // namespace JEditor
