// The form of the light's angle page: the inner and outer angles of its cone, in degrees. Widgets and texts
// only; the page class fills and connects it.
#pragma once

#include <QtWidgets/QWidget>

#include "ui_light_angle_pp.h"

namespace JEditor {

class LightAnglePP : public QWidget, public Ui_LightAnglePP {
  Q_OBJECT

 public:
  LightAnglePP(QWidget* parent, const char* name, Qt::WindowFlags flags);

 protected slots:
  virtual void languageChange();
  virtual void init();
  virtual void destroy();
};

}  // namespace JEditor
