// The form of the geometry instances page: the list of the instances that show the geometry and a button
// that opens the selected one's properties. Widgets and texts only; the page class fills and connects it.
#pragma once

#include <QtWidgets/QWidget>

#include "ui_geom_insts_pp.h"

namespace JEditor {

class GeomInstsPP : public QWidget, public Ui_GeomInstsPP {
  Q_OBJECT

 public:
  GeomInstsPP(QWidget* parent, const char* name, Qt::WindowFlags flags);

 protected slots:
  virtual void languageChange();
};

}  // namespace JEditor
