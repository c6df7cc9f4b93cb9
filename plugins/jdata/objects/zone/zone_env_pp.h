// The form of the zone's environment page: the chooser of the zone's environment. Widgets and texts only; the
// page class fills and connects it.
#pragma once

#include <QtWidgets/QWidget>

#include "ui_zone_env_pp.h"

namespace JEditor {

class ZoneEnvPP : public QWidget, public Ui_ZoneEnvPP {
  Q_OBJECT

 public:
  ZoneEnvPP(QWidget* parent, const char* name, Qt::WindowFlags flags);

 protected slots:
  virtual void languageChange();
  virtual void init();
  virtual void destroy();
};

}  // namespace JEditor
