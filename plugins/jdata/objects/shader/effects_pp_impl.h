// The "Effects" page of a shader: whether it writes depth, blends additively and clamps texture addressing.
#pragma once

#include "jserver/shader.h"
#include "shader/shader_effects_pp.h"

namespace JEditor {

class EffectsPPImpl : public ShaderEffectsPP {
  Q_OBJECT

 public:
  EffectsPPImpl(const J::Shader& shader, bool readOnly, QWidget* parent, const char* name, Qt::WindowFlags flags);
  ~EffectsPPImpl() override;

 signals:
  void objectChanged(const J::Object& object);

 public slots:
  // Shows the shader's three flags again; writes nothing.
  virtual void onObjectChanged();

 protected slots:
  void onDisableDepthWriteToggled(bool on);
  void onAdditiveBlendToggled(bool on);
  void onClampedAddressingToggled(bool on);

 private:
  // The flag becomes `on` unless it is that already; a change is announced.
  void setFlag(bool (J::Shader::*get)() const, unsigned int (J::Shader::*set)(bool), bool on);

  J::Shader shader_;
};

}  // namespace JEditor
