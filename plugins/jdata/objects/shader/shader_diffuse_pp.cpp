/*
 * Lays out the diffuse form and opens it at 285 by 312, or larger where the minimum size hint
 * demands it.
 */
#include "shader/shader_diffuse_pp.h"

namespace JEditor {

ShaderDiffusePP::ShaderDiffusePP(QWidget* parent, const char* name, Qt::WindowFlags flags) : QWidget(parent, flags) {
  setupUi(this);
  setObjectName(QString::fromUtf8(name && *name ? name : "ShaderDiffusePP"));
  resize(minimumSizeHint().expandedTo(QSize(285, 312)));
}

void ShaderDiffusePP::languageChange() { retranslateUi(this); }

}  // namespace JEditor
