// The form of the environment's own page: the ambient colour, the sky box and whether the sky box is lit.
// Widgets and texts only; the page class fills and connects it.
#pragma once

#include <QtWidgets/QWidget>

#include "ui_environment_pp.h"

namespace JEditor {

class EnvironmentPP : public QWidget, public Ui_EnvironmentPP {
  Q_OBJECT

 public:
  EnvironmentPP(QWidget* parent, const char* name, Qt::WindowFlags flags);

 protected slots:
  virtual void languageChange();
  virtual void init();
  virtual void destroy();
};

}  // namespace JEditor
