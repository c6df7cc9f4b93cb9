/*
 * Sets up the generated form, names it, by default "PortalInstPP", and starts it at 306 by 112 or
 * larger.
 */
#include "portal_instance/portal_inst_pp.h"

namespace JEditor {

PortalInstPP::PortalInstPP(QWidget* parent, const char* name, Qt::WindowFlags flags) : QWidget(parent, flags) {
  setupUi(this);
  setObjectName(QString::fromUtf8(name && *name ? name : "PortalInstPP"));
  resize(minimumSizeHint().expandedTo(QSize(306, 112)));
}

void PortalInstPP::languageChange() { retranslateUi(this); }

}  // namespace JEditor
