/*
 * Builds the form's widgets, falls back to a default object name, enforces a starting size and
 * retranslates on request.
 */
#include "geom/lbox_display_pp.h"

namespace JEditor {

LBoxDisplayPP::LBoxDisplayPP(QWidget* parent, const char* name, Qt::WindowFlags flags) : QWidget(parent, flags) {
  setupUi(this);
  setObjectName(QString::fromUtf8(name && *name ? name : "LBoxDisplayPP"));
  resize(minimumSizeHint().expandedTo(QSize(209, 104)));
}

void LBoxDisplayPP::languageChange() { retranslateUi(this); }

}  // namespace JEditor
