/*
 * Builds the form, falls back to its class name for a null or empty name, and opens at 320 by 212
 * or larger where the layout's minimum needs it.
 */
#include "mesh/mesh_wedge_pp.h"

namespace JEditor {

MeshWedgePP::MeshWedgePP(QWidget* parent, const char* name, Qt::WindowFlags flags) : QWidget(parent, flags) {
  setupUi(this);
  setObjectName(QString::fromUtf8(name && *name ? name : "MeshWedgePP"));
  resize(minimumSizeHint().expandedTo(QSize(320, 212)));
}

void MeshWedgePP::languageChange() { retranslateUi(this); }

}  // namespace JEditor
