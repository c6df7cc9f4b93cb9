/*
 * Sets up the generated form at its minimum size, but no smaller than 300 by 147, and leaves init
 * and destroy empty.
 */
#include "light/light_angle_pp.h"

namespace JEditor {

LightAnglePP::LightAnglePP(QWidget* parent, const char* name, Qt::WindowFlags flags) : QWidget(parent, flags) {
  setupUi(this);
  setObjectName(QString::fromUtf8(name && *name ? name : "LightAnglePP"));
  resize(minimumSizeHint().expandedTo(QSize(300, 147)));
}

void LightAnglePP::languageChange() { retranslateUi(this); }

void LightAnglePP::init() {}
void LightAnglePP::destroy() {}

}  // namespace JEditor
