// The form of the region's box page: the minimum and the maximum corner. Widgets and texts only; the page
// class fills and connects it.
#pragma once

#include <QtWidgets/QWidget>

#include "ui_region_box_pp.h"

namespace JEditor {

class RegionBoxPP : public QWidget, public Ui_RegionBoxPP {
  Q_OBJECT

 public:
  RegionBoxPP(QWidget* parent, const char* name, Qt::WindowFlags flags);

 protected slots:
  virtual void languageChange();
};

}  // namespace JEditor
