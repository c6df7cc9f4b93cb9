// The form of the capabilities page of geometries and instances: the seven capability flags as check boxes.
// Widgets and texts only; the page class reads and writes them.
#pragma once

#include <QtWidgets/QWidget>

#include "ui_geom_flags_pp.h"

namespace JEditor {

class GeomFlagsPP : public QWidget, public Ui_GeomFlagsPP {
  Q_OBJECT

 public:
  GeomFlagsPP(QWidget* parent, const char* name, Qt::WindowFlags flags);

 protected slots:
  virtual void languageChange();
};

}  // namespace JEditor
