/*
 * Sets up the generated box form, gives it a name even when none is passed, and sizes it.
 */
#include "instance/box_display_pp.h"

namespace JEditor {

BoxDisplayPP::BoxDisplayPP(QWidget* parent, const char* name, Qt::WindowFlags flags) : QWidget(parent, flags) {
  setupUi(this);
  setObjectName(QString::fromUtf8(name && *name ? name : "BoxDisplayPP"));
  resize(minimumSizeHint().expandedTo(QSize(209, 180)));
}

void BoxDisplayPP::languageChange() { retranslateUi(this); }

}  // namespace JEditor
