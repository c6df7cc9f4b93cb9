// The form of the portal instance's page: its neighbour, the name under which it refers to it, and whether
// loading goes through it. Widgets and texts only; the page class fills and connects it.
#pragma once

#include <QtWidgets/QWidget>

#include "ui_portal_inst_pp.h"

namespace JEditor {

class PortalInstPP : public QWidget, public Ui_PortalInstPP {
  Q_OBJECT

 public:
  PortalInstPP(QWidget* parent, const char* name, Qt::WindowFlags flags);

 protected slots:
  virtual void languageChange();
};

}  // namespace JEditor
