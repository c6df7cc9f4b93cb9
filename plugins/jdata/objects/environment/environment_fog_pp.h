// The form of the environment's fog page: fogging on or off, the start and end distances and the fog colour.
// Widgets and texts only; the page class fills and connects it.
#pragma once

#include <QtWidgets/QWidget>

#include "ui_environment_fog_pp.h"

namespace JEditor {

class EnvironmentFogPP : public QWidget, public Ui_EnvironmentFogPP {
  Q_OBJECT

 public:
  EnvironmentFogPP(QWidget* parent, const char* name, Qt::WindowFlags flags);

 protected slots:
  virtual void languageChange();
  virtual void init();
  virtual void destroy();
};

}  // namespace JEditor
