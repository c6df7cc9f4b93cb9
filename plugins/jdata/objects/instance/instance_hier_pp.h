// The form of the scene-graph page of the instance dialogs: the instance's group, its geometry's type and
// geometry, and "Locate". Widgets and texts only; the page class fills and connects them.
#pragma once

#include <QtWidgets/QWidget>

#include "ui_instance_hier_pp.h"

namespace JEditor {

class InstanceHierPP : public QWidget, public Ui_InstanceHierPP {
  Q_OBJECT

 public:
  InstanceHierPP(QWidget* parent, const char* name, Qt::WindowFlags flags);

 protected slots:
  virtual void languageChange();
  virtual void init() {}
  virtual void destroy() {}
};

}  // namespace JEditor
