/*
 * Sets up the generated form of the environment's main page, with a default object name.
 */
#include "environment/environment_pp.h"

namespace JEditor {

EnvironmentPP::EnvironmentPP(QWidget* parent, const char* name, Qt::WindowFlags flags) : QWidget(parent, flags) {
  setupUi(this);
  setObjectName(QString::fromUtf8(name && *name ? name : "EnvironmentPP"));
  // Each dimension is the larger of the layout's minimum and 243 by 213.
  resize(minimumSizeHint().expandedTo(QSize(243, 213)));
}

void EnvironmentPP::languageChange() { retranslateUi(this); }

void EnvironmentPP::init() {}
void EnvironmentPP::destroy() {}

}  // namespace JEditor
