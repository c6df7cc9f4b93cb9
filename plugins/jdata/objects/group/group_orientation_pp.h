// The form of the group dialog's orientation page: the group's orientation in the chosen frame, as Euler angles and as
// a quaternion. Widgets and texts only; the page class fills and connects them.
#pragma once

#include <QtWidgets/QWidget>

#include "ui_group_orientation_pp.h"

namespace JEditor {

class GroupOrientationPP : public QWidget, public Ui_GroupOrientationPP {
  Q_OBJECT

 public:
  GroupOrientationPP(QWidget* parent, const char* name, Qt::WindowFlags flags);

 protected slots:
  virtual void languageChange();
  virtual void init() {}
  virtual void destroy() {}
};

}  // namespace JEditor
