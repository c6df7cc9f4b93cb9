// The form of the group dialog's position page: the group's position in the chosen frame. Widgets and texts only; the
// page class fills and connects them.
#pragma once

#include <QtWidgets/QWidget>

#include "ui_group_position_pp.h"

namespace JEditor {

class GroupPositionPP : public QWidget, public Ui_GroupPositionPP {
  Q_OBJECT

 public:
  GroupPositionPP(QWidget* parent, const char* name, Qt::WindowFlags flags);

 protected slots:
  virtual void languageChange();
  virtual void init() {}
  virtual void destroy() {}
};

}  // namespace JEditor
