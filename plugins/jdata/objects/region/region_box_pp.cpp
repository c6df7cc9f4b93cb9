/*
 * Sets up the generated form, names it, by default "RegionBoxPP", and starts it at 300 by 271 or
 * larger.
 */
#include "region/region_box_pp.h"

namespace JEditor {

RegionBoxPP::RegionBoxPP(QWidget* parent, const char* name, Qt::WindowFlags flags) : QWidget(parent, flags) {
  setupUi(this);
  setObjectName(QString::fromUtf8(name && *name ? name : "RegionBoxPP"));
  resize(minimumSizeHint().expandedTo(QSize(300, 271)));
}

void RegionBoxPP::languageChange() { retranslateUi(this); }

}  // namespace JEditor
