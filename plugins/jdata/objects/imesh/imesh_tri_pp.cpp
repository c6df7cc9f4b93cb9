/*
 * Sets up the generated form, names it, with the class name standing in for a null or empty name,
 * and sizes it.
 */
#include "imesh/imesh_tri_pp.h"

namespace JEditor {

IMeshTriPP::IMeshTriPP(QWidget* parent, const char* name, Qt::WindowFlags flags) : QWidget(parent, flags) {
  setupUi(this);
  setObjectName(QString::fromUtf8(name && *name ? name : "IMeshTriPP"));
  resize(minimumSizeHint().expandedTo(QSize(410, 214)));
}

void IMeshTriPP::languageChange() { retranslateUi(this); }

}  // namespace JEditor
