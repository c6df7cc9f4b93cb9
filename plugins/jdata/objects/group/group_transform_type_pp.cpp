/*
 * Sets up the generated form, names it even when the given name is null or empty, and opens it no
 * smaller than 199 by 143.
 */
#include "group/group_transform_type_pp.h"

namespace JEditor {

GroupTransformTypePP::GroupTransformTypePP(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QWidget(parent, flags) {
  setupUi(this);
  setObjectName(QString::fromUtf8(name && *name ? name : "GroupTransformTypePP"));
  resize(minimumSizeHint().expandedTo(QSize(199, 143)));
}

void GroupTransformTypePP::languageChange() { retranslateUi(this); }

}  // namespace JEditor
