/*
 * Builds the form from its generated layout and sizes it to at least 314 by 259.
 */
#include "lod_holder/lod_pp.h"

namespace JEditor {

LodPP::LodPP(QWidget* parent, const char* name, Qt::WindowFlags flags) : QWidget(parent, flags) {
  setupUi(this);
  // A null or empty name becomes "LodPP".
  setObjectName(QString::fromUtf8(name && *name ? name : "LodPP"));
  resize(minimumSizeHint().expandedTo(QSize(314, 259)));
}

void LodPP::languageChange() { retranslateUi(this); }

void LodPP::init() {}
void LodPP::destroy() {}

}  // namespace JEditor
