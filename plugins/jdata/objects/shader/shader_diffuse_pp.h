// The form of the shader's diffuse page: whether the shader's diffuse colour is used, the colour, the type
// and the chooser of the diffuse map, and the alpha mask. Widgets and texts only; the page class fills it.
#pragma once

#include <QtWidgets/QWidget>

#include "ui_shader_diffuse_pp.h"

namespace JEditor {

class ShaderDiffusePP : public QWidget, public Ui_ShaderDiffusePP {
  Q_OBJECT

 public:
  ShaderDiffusePP(QWidget* parent, const char* name, Qt::WindowFlags flags);

 protected slots:
  virtual void languageChange();
};

}  // namespace JEditor
