/*
 * Sets up the generated form, gives it a name and opens it at 300 by 303 or the layout's larger
 * minimum.
 */
#include "group/group_orientation_pp.h"

namespace JEditor {

GroupOrientationPP::GroupOrientationPP(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QWidget(parent, flags) {
  setupUi(this);
  setObjectName(QString::fromUtf8(name && *name ? name : "GroupOrientationPP"));
  resize(minimumSizeHint().expandedTo(QSize(300, 303)));
}

void GroupOrientationPP::languageChange() { retranslateUi(this); }

}  // namespace JEditor
