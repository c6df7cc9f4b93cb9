// The "Emissive" page of a shader: the colour it gives off.
#pragma once

#include "jserver/shader.h"
#include "shader/shader_emissive_pp.h"

namespace JEditor {

class EmissivePPImpl : public ShaderEmissivePP {
  Q_OBJECT

 public:
  EmissivePPImpl(const J::Shader& shader, bool readOnly, QWidget* parent, const char* name,
                 Qt::WindowFlags flags);
  ~EmissivePPImpl() override;

 signals:
  void objectChanged(const J::Object& object);

 public slots:
  // Shows the shader's emissive colour again; writes nothing.
  virtual void onObjectChanged();

 protected slots:
  void onEmissiveColorChanged(Maths::Color4b colour);

 private:
  J::Shader shader_;
};

}  // namespace JEditor
