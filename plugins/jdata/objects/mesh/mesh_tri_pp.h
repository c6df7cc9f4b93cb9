// The form of the triangle page of a mesh or skin: the triangle count, the table of each triangle's wedges and
// shader, and the button that opens the selected triangle's shader.
// Widgets and texts only; the page class fills and connects it.
#pragma once

#include <QtWidgets/QWidget>

#include "ui_mesh_tri_pp.h"

namespace JEditor {

class MeshTriPP : public QWidget, public Ui_MeshTriPP {
  Q_OBJECT

 public:
  MeshTriPP(QWidget* parent, const char* name, Qt::WindowFlags flags);

 protected slots:
  virtual void languageChange();
};

}  // namespace JEditor
