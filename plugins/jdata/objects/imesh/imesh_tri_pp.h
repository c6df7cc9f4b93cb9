// The form of the triangle page of an intersection mesh: the triangle count, a tree of the triangles with
// their corners below them, and the button that opens the selected triangle's shader.
// Widgets and texts only; the page class fills and connects it.
#pragma once

#include <QtWidgets/QWidget>

#include "ui_imesh_tri_pp.h"

namespace JEditor {

class IMeshTriPP : public QWidget, public Ui_IMeshTriPP {
  Q_OBJECT

 public:
  IMeshTriPP(QWidget* parent, const char* name, Qt::WindowFlags flags);

 protected slots:
  virtual void languageChange();
};

}  // namespace JEditor
