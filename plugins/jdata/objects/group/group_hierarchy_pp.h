// The form of the group dialog's scene-graph page: the group's zone and parent, its child groups and its
// instances with a button each that opens the selected one, and "Locate". Widgets and texts only; the page
// class fills and connects them.
#pragma once

#include <QtWidgets/QWidget>

#include "ui_group_hierarchy_pp.h"

namespace JEditor {

class GroupHierarchyPP : public QWidget, public Ui_GroupHierarchyPP {
  Q_OBJECT

 public:
  GroupHierarchyPP(QWidget* parent, const char* name, Qt::WindowFlags flags);
  // Its opening size: the two lists grow with the dialog, not the dialog with them.
  QSize sizeHint() const override;

 protected slots:
  virtual void languageChange();
  virtual void init() {}
  virtual void destroy() {}
};

}  // namespace JEditor
