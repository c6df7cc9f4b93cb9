// The form of the shader's specular page: the specular colour, the type and the chooser of the specular
// map, and the shininess. Widgets and texts only; the page class fills and connects it.
#pragma once

#include <QtWidgets/QWidget>

#include "ui_shader_highlight_pp.h"

namespace JEditor {

class ShaderSpecularPP : public QWidget, public Ui_ShaderSpecularPP {
  Q_OBJECT

 public:
  ShaderSpecularPP(QWidget* parent, const char* name, Qt::WindowFlags flags);

 protected slots:
  virtual void languageChange();
};

}  // namespace JEditor
