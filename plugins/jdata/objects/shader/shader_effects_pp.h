// The form of the shader's effects page: depth writes, additive blending and clamped addressing. Widgets
// and texts only; the page class fills and connects it.
#pragma once

#include <QtWidgets/QWidget>

#include "ui_shader_effects_pp.h"

namespace JEditor {

class ShaderEffectsPP : public QWidget, public Ui_ShaderEffectsPP {
  Q_OBJECT

 public:
  ShaderEffectsPP(QWidget* parent, const char* name, Qt::WindowFlags flags);

 protected slots:
  virtual void languageChange();
};

}  // namespace JEditor
