/*
 * Builds the form, names it "InstanceHierPP" when given no name, opens it at 264 by 206 or larger,
 * and renews its texts.
 */
#include "instance/instance_hier_pp.h"

namespace JEditor {

InstanceHierPP::InstanceHierPP(QWidget* parent, const char* name, Qt::WindowFlags flags) : QWidget(parent, flags) {
  setupUi(this);
  setObjectName(QString::fromUtf8(name && *name ? name : "InstanceHierPP"));
  resize(minimumSizeHint().expandedTo(QSize(264, 206)));
}

void InstanceHierPP::languageChange() { retranslateUi(this); }

}  // namespace JEditor
