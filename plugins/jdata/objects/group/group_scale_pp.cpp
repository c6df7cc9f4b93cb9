/*
 * Sets up the generated form, gives it a name and opens it at 300 by 169 or the layout's larger
 * minimum.
 */
#include "group/group_scale_pp.h"

namespace JEditor {

GroupScalePP::GroupScalePP(QWidget* parent, const char* name, Qt::WindowFlags flags) : QWidget(parent, flags) {
  setupUi(this);
  setObjectName(QString::fromUtf8(name && *name ? name : "GroupScalePP"));
  resize(minimumSizeHint().expandedTo(QSize(300, 169)));
}

void GroupScalePP::languageChange() { retranslateUi(this); }

}  // namespace JEditor
