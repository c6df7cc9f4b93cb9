/*
 * Sets up the generated form, falling back to a fixed object name when the given one is null or
 * empty.
 */
#include "mastering/clumper_obj_display_filter.h"

namespace JEditor {

ClumperObjDisplayFilter::ClumperObjDisplayFilter(QWidget* parent, const char* name, Qt::WindowFlags flags) : QWidget(parent, flags) {
  setupUi(this);
  setObjectName(QString::fromUtf8(name && *name ? name : "ClumperObjDisplayFilter"));
}

void ClumperObjDisplayFilter::languageChange() { retranslateUi(this); }

}  // namespace JEditor
