/*
 * Builds the form's widgets, falls back to the name "Anim2PP" for a null or empty one, and opens
 * at 246 by 78 pixels or larger.
 */
#include "common/anim2_pp.h"

namespace JEditor {

Anim2PP::Anim2PP(QWidget* parent, const char* name, Qt::WindowFlags flags) : QWidget(parent, flags) {
  setupUi(this);
  setObjectName(QString::fromUtf8(name && *name ? name : "Anim2PP"));
  resize(minimumSizeHint().expandedTo(QSize(246, 78)));
}

void Anim2PP::languageChange() { retranslateUi(this); }

}  // namespace JEditor
