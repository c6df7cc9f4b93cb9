// The form of a cuboid fx source's "Cuboid" page: per axis the location range with its distribution, the
// velocity with its range and distribution, and the two velocity flags. Widgets and texts only; the page
// class reads, writes and connects them.
#pragma once

#include <QtWidgets/QWidget>

#include "ui_fxs_cuboid_pp.h"

namespace JEditor {

class FXSCuboidPP : public QWidget, public Ui_FXSCuboidPP {
  Q_OBJECT

 public:
  FXSCuboidPP(QWidget* parent, const char* name, Qt::WindowFlags flags);

 protected slots:
  virtual void languageChange();
  virtual void init();
  virtual void destroy();
};

}  // namespace JEditor
