/*
 * Builds the generated form, uses the class name when the name is null or empty, and starts at
 * least 124 by 187 in size.
 */
#include "geom/geom_flags_pp.h"

namespace JEditor {

GeomFlagsPP::GeomFlagsPP(QWidget* parent, const char* name, Qt::WindowFlags flags) : QWidget(parent, flags) {
  setupUi(this);
  setObjectName(QString::fromUtf8(name && *name ? name : "GeomFlagsPP"));
  resize(minimumSizeHint().expandedTo(QSize(124, 187)));
}

void GeomFlagsPP::languageChange() { retranslateUi(this); }

}  // namespace JEditor
