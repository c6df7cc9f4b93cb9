/*
 * Sets up the generated form, names it and gives it a first size of at least 314 by 313 pixels.
 */
#include "light/light_color_intens_pp.h"

namespace JEditor {

LightColorIntensPP::LightColorIntensPP(QWidget* parent, const char* name, Qt::WindowFlags flags) : QWidget(parent, flags) {
  setupUi(this);
  // A null or empty name falls back to the class name.
  setObjectName(QString::fromUtf8(name && *name ? name : "LightColorIntensPP"));
  resize(minimumSizeHint().expandedTo(QSize(314, 313)));
}

void LightColorIntensPP::languageChange() { retranslateUi(this); }

void LightColorIntensPP::init() {}
void LightColorIntensPP::destroy() {}

}  // namespace JEditor
