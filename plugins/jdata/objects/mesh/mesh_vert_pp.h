// The form of the vertex page of a mesh or skin: the vertex count and the table of the vertices' positions.
// Widgets and texts only; the page class fills and connects it.
#pragma once

#include <QtWidgets/QWidget>

#include "ui_mesh_vert_pp.h"

namespace JEditor {

class MeshVertPP : public QWidget, public Ui_MeshVertPP {
  Q_OBJECT

 public:
  MeshVertPP(QWidget* parent, const char* name, Qt::WindowFlags flags);

 protected slots:
  virtual void languageChange();
};

}  // namespace JEditor
