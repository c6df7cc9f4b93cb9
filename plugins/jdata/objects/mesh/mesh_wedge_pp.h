// The form of the wedge page of a mesh or skin: the wedge count and the table of each wedge's vertex, colour,
// normal and texture coordinate.
// Widgets and texts only; the page class fills and connects it.
#pragma once

#include <QtWidgets/QWidget>

#include "ui_mesh_wedge_pp.h"

namespace JEditor {

class MeshWedgePP : public QWidget, public Ui_MeshWedgePP {
  Q_OBJECT

 public:
  MeshWedgePP(QWidget* parent, const char* name, Qt::WindowFlags flags);

 protected slots:
  virtual void languageChange();
};

}  // namespace JEditor
