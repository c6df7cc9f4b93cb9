/*
 * Lays out the emissive form and opens it at 224 by 125, or larger where the minimum size hint
 * demands it.
 */
#include "shader/shader_emissive_pp.h"

namespace JEditor {

ShaderEmissivePP::ShaderEmissivePP(QWidget* parent, const char* name, Qt::WindowFlags flags) : QWidget(parent, flags) {
  setupUi(this);
  setObjectName(QString::fromUtf8(name && *name ? name : "ShaderEmissivePP"));
  resize(minimumSizeHint().expandedTo(QSize(224, 125)));
}

void ShaderEmissivePP::languageChange() { retranslateUi(this); }

}  // namespace JEditor
