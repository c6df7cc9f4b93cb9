// The form above the mastering tool's zone list: the button that opens the selected zone's properties.
// Widgets and texts only; the list connects to them.
#pragma once

#include <QtWidgets/QWidget>

#include "ui_clumper_zone_display_filter.h"

namespace JEditor {

class ClumperZoneDisplayFilter : public QWidget, public Ui_ClumperZoneDisplayFilter {
  Q_OBJECT

 public:
  ClumperZoneDisplayFilter(QWidget* parent, const char* name, Qt::WindowFlags flags);

 protected slots:
  virtual void languageChange();
};

}  // namespace JEditor
