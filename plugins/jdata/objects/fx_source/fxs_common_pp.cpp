/*
 * Builds the form from its generated layout, no smaller than 300 by 254, with empty init and
 * destroy hooks that subclasses can override.
 */
#include "fx_source/fxs_common_pp.h"

namespace JEditor {

FXSCommonPP::FXSCommonPP(QWidget* parent, const char* name, Qt::WindowFlags flags) : QWidget(parent, flags) {
  setupUi(this);
  setObjectName(QString::fromUtf8(name && *name ? name : "FXSCommonPP"));
  resize(minimumSizeHint().expandedTo(QSize(300, 254)));
}

void FXSCommonPP::languageChange() { retranslateUi(this); }

void FXSCommonPP::init() {}
void FXSCommonPP::destroy() {}

}  // namespace JEditor
