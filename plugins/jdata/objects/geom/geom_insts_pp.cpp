/*
 * Builds the generated form, uses the class name when the name is null or empty, and starts at
 * least 325 by 185 in size.
 */
#include "geom/geom_insts_pp.h"

namespace JEditor {

GeomInstsPP::GeomInstsPP(QWidget* parent, const char* name, Qt::WindowFlags flags) : QWidget(parent, flags) {
  setupUi(this);
  setObjectName(QString::fromUtf8(name && *name ? name : "GeomInstsPP"));
  resize(minimumSizeHint().expandedTo(QSize(325, 185)));
}

void GeomInstsPP::languageChange() { retranslateUi(this); }

}  // namespace JEditor
