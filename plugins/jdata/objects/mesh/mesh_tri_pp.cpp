/*
 * Builds the form, falls back to its class name for a null or empty name, and opens at 410 by 214
 * or larger where the layout's minimum needs it.
 */
#include "mesh/mesh_tri_pp.h"

namespace JEditor {

MeshTriPP::MeshTriPP(QWidget* parent, const char* name, Qt::WindowFlags flags) : QWidget(parent, flags) {
  setupUi(this);
  setObjectName(QString::fromUtf8(name && *name ? name : "MeshTriPP"));
  resize(minimumSizeHint().expandedTo(QSize(410, 214)));
}

void MeshTriPP::languageChange() { retranslateUi(this); }

}  // namespace JEditor
