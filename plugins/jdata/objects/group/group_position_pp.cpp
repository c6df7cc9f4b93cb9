/*
 * Sets up the generated form, gives it a name and opens it at 298 by 143 or the layout's larger
 * minimum.
 */
#include "group/group_position_pp.h"

namespace JEditor {

GroupPositionPP::GroupPositionPP(QWidget* parent, const char* name, Qt::WindowFlags flags) : QWidget(parent, flags) {
  setupUi(this);
  setObjectName(QString::fromUtf8(name && *name ? name : "GroupPositionPP"));
  resize(minimumSizeHint().expandedTo(QSize(298, 143)));
}

void GroupPositionPP::languageChange() { retranslateUi(this); }

}  // namespace JEditor
