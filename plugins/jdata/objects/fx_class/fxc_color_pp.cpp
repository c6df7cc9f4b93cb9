/*
 * Builds the bare colour form from its generated layout, at least 411 by 253, with a default
 * object name when none is given.
 */
#include "fx_class/fxc_color_pp.h"

namespace JEditor {

FXCColorPP::FXCColorPP(QWidget* parent, const char* name, Qt::WindowFlags flags) : QWidget(parent, flags) {
  setupUi(this);
  setObjectName(QString::fromUtf8(name && *name ? name : "FXCColorPP"));
  resize(minimumSizeHint().expandedTo(QSize(411, 253)));
}

void FXCColorPP::languageChange() { retranslateUi(this); }

void FXCColorPP::init() {}

void FXCColorPP::destroy() {}

}  // namespace JEditor
