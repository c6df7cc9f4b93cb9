/*
 * Builds the ambient form's widgets, names it and gives it a starting size.
 */
#include "shader/shader_ambient_pp.h"

namespace JEditor {

ShaderAmbientPP::ShaderAmbientPP(QWidget* parent, const char* name, Qt::WindowFlags flags) : QWidget(parent, flags) {
  setupUi(this);
  setObjectName(QString::fromUtf8(name && *name ? name : "ShaderAmbientPP"));
  // Follows setupUi(), as the hint depends on the widgets; a hint of 300 by 100 gives 300 by 151.
  resize(minimumSizeHint().expandedTo(QSize(226, 151)));
}

void ShaderAmbientPP::languageChange() { retranslateUi(this); }

}  // namespace JEditor
