/*
 * Sets up the generated form, gives it a name and opens it at 363 by 101 or the layout's larger
 * minimum.
 */
#include "group/group_matrix_pp.h"

namespace JEditor {

GroupMatrixPP::GroupMatrixPP(QWidget* parent, const char* name, Qt::WindowFlags flags) : QWidget(parent, flags) {
  setupUi(this);
  setObjectName(QString::fromUtf8(name && *name ? name : "GroupMatrixPP"));
  resize(minimumSizeHint().expandedTo(QSize(363, 101)));
}

void GroupMatrixPP::languageChange() { retranslateUi(this); }

}  // namespace JEditor
