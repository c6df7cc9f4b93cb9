/*
 * Lays out the effects form and opens it at 143 by 88, or larger where the minimum size hint
 * demands it.
 */
#include "shader/shader_effects_pp.h"

namespace JEditor {

ShaderEffectsPP::ShaderEffectsPP(QWidget* parent, const char* name, Qt::WindowFlags flags) : QWidget(parent, flags) {
  setupUi(this);
  setObjectName(QString::fromUtf8(name && *name ? name : "ShaderEffectsPP"));
  resize(minimumSizeHint().expandedTo(QSize(143, 88)));
}

void ShaderEffectsPP::languageChange() { retranslateUi(this); }

}  // namespace JEditor
