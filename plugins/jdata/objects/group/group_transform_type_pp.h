// The form of the group dialog's transform-type page: the four reference frames of the group's transform (world, local,
// view, another group) and the chooser of that other group. Widgets and texts only; the page class fills and connects
// them.
#pragma once

#include <QtWidgets/QWidget>

#include "ui_group_transform_type_pp.h"

namespace JEditor {

class GroupTransformTypePP : public QWidget, public Ui_GroupTransformTypePP {
  Q_OBJECT

 public:
  GroupTransformTypePP(QWidget* parent, const char* name, Qt::WindowFlags flags);

 protected slots:
  virtual void languageChange();
  virtual void init() {}
  virtual void destroy() {}
};

}  // namespace JEditor
