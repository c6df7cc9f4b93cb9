// The form of the shader's ambient page: whether the shader's ambient colour is used, and the colour.
// Widgets and texts only; the page class fills and connects it.
#pragma once

#include <QtWidgets/QWidget>

#include "ui_shader_ambient_pp.h"

namespace JEditor {

class ShaderAmbientPP : public QWidget, public Ui_ShaderAmbientPP {
  Q_OBJECT

 public:
  ShaderAmbientPP(QWidget* parent, const char* name, Qt::WindowFlags flags);

 protected slots:
  virtual void languageChange();
};

}  // namespace JEditor
