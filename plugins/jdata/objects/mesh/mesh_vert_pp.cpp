/*
 * Builds the form, falls back to its class name for a null or empty name, and opens at 322 by 214
 * or larger where the layout's minimum needs it.
 */
#include "mesh/mesh_vert_pp.h"

namespace JEditor {

MeshVertPP::MeshVertPP(QWidget* parent, const char* name, Qt::WindowFlags flags) : QWidget(parent, flags) {
  setupUi(this);
  setObjectName(QString::fromUtf8(name && *name ? name : "MeshVertPP"));
  resize(minimumSizeHint().expandedTo(QSize(322, 214)));
}

void MeshVertPP::languageChange() { retranslateUi(this); }

}  // namespace JEditor
