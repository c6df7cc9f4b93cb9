// The form of the shader's emissive page: the emissive colour. Widgets and texts only; the page class
// fills and connects it.
#pragma once

#include <QtWidgets/QWidget>

#include "ui_shader_emissive_pp.h"

namespace JEditor {

class ShaderEmissivePP : public QWidget, public Ui_ShaderEmissivePP {
  Q_OBJECT

 public:
  ShaderEmissivePP(QWidget* parent, const char* name, Qt::WindowFlags flags);

 protected slots:
  virtual void languageChange();
};

}  // namespace JEditor
