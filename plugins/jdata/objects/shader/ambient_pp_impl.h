// The "Ambient" page of a shader: whether the shader's own ambient colour is used, and that colour, which can
// be edited only while it is used.
#pragma once

#include "jserver/shader.h"
#include "shader/shader_ambient_pp.h"

namespace JEditor {

class AmbientPPImpl : public ShaderAmbientPP {
  Q_OBJECT

 public:
  AmbientPPImpl(const J::Shader& shader, bool readOnly, QWidget* parent, const char* name, Qt::WindowFlags flags);
  ~AmbientPPImpl() override;

 signals:
  void objectChanged(const J::Object& object);

 public slots:
  // Shows the shader's ambient settings again; writes nothing.
  virtual void onObjectChanged();

 protected slots:
  void onUseAmbientToggled(bool on);
  void onAmbientColorChanged(Maths::Color4b colour);

 private:
  void setWidgetStates();

  J::Shader shader_;
  bool readOnly_;
};

}  // namespace JEditor
