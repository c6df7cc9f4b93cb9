/*
 * Lays out the specular form and opens it at 314 by 298, or larger where the minimum size hint
 * demands it.
 */
#include "shader/shader_highlight_pp.h"

namespace JEditor {

ShaderSpecularPP::ShaderSpecularPP(QWidget* parent, const char* name, Qt::WindowFlags flags) : QWidget(parent, flags) {
  setupUi(this);
  setObjectName(QString::fromUtf8(name && *name ? name : "ShaderSpecularPP"));
  resize(minimumSizeHint().expandedTo(QSize(314, 298)));
}

void ShaderSpecularPP::languageChange() { retranslateUi(this); }

}  // namespace JEditor
