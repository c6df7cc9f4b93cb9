// The form of an fx class's physics page: the collide row, mass, restitution, spring and the two
// resistances. Widgets and texts only; the page class sets the sliders' ranges, reads and writes them.
#pragma once

#include <QtWidgets/QWidget>

#include "ui_fxc_physics_pp.h"

namespace JEditor {

class FXCPhysicsPP : public QWidget, public Ui_FXCPhysicsPP {
  Q_OBJECT

 public:
  FXCPhysicsPP(QWidget* parent, const char* name, Qt::WindowFlags flags);

 protected slots:
  virtual void languageChange();
};

}  // namespace JEditor
