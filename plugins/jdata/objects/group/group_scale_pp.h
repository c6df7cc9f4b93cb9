// The form of the group dialog's scale page: the group's own scale and whether its three components move together.
// Widgets and texts only; the page class fills and connects them.
#pragma once

#include <QtWidgets/QWidget>

#include "ui_group_scale_pp.h"

namespace JEditor {

class GroupScalePP : public QWidget, public Ui_GroupScalePP {
  Q_OBJECT

 public:
  GroupScalePP(QWidget* parent, const char* name, Qt::WindowFlags flags);

 protected slots:
  virtual void languageChange();
  virtual void init() {}
  virtual void destroy() {}
};

}  // namespace JEditor
