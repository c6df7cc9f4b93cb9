/*
 * Sets up the generated form, falling back to a fixed object name when the given one is null or
 * empty.
 */
#include "mastering/clumper_zone_display_filter.h"

namespace JEditor {

ClumperZoneDisplayFilter::ClumperZoneDisplayFilter(QWidget* parent, const char* name, Qt::WindowFlags flags) : QWidget(parent, flags) {
  setupUi(this);
  setObjectName(QString::fromUtf8(name && *name ? name : "ClumperZoneDisplayFilter"));
}

void ClumperZoneDisplayFilter::languageChange() { retranslateUi(this); }

}  // namespace JEditor
