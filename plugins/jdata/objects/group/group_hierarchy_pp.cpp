/*
 * Sets up the generated form, names it after the caller's non-empty name or a default, and opens
 * it at no less than 242 by 391.
 */
#include "group/group_hierarchy_pp.h"

namespace JEditor {

GroupHierarchyPP::GroupHierarchyPP(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QWidget(parent, flags) {
  setupUi(this);
  setObjectName(QString::fromUtf8(name && *name ? name : "GroupHierarchyPP"));
  resize(sizeHint());
}

QSize GroupHierarchyPP::sizeHint() const { return minimumSizeHint().expandedTo(QSize(242, 391)); }

void GroupHierarchyPP::languageChange() { retranslateUi(this); }

}  // namespace JEditor
