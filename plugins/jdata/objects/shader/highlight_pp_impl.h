// The "Specular" page of a shader: its specular colour, the specular map of the type chosen and its
// shininess from 0 to 1000; a stored shininess above 1000 is kept until the user moves the slider.
#pragma once

#include "jserver/shader.h"
#include "shader/shader_highlight_pp.h"

namespace JEditor {

class SpecularPPImpl : public ShaderSpecularPP {
  Q_OBJECT

 public:
  SpecularPPImpl(const J::Shader& shader, bool readOnly, QWidget* parent, const char* name,
                 Qt::WindowFlags flags);
  ~SpecularPPImpl() override;

 signals:
  void objectChanged(const J::Object& object);
  void childrenChanged(const J::Object& object);

 public slots:
  // Shows the shader's specular settings again; writes nothing.
  virtual void onObjectChanged();

 protected slots:
  void onSpecularMapChanged(const J::Object& chosen);
  void onSpecularColorChanged(Maths::Color4b colour);
  void onShininessChanged(float shininess);
  void onTextureTypeChanged(const QString& text);

 private:
  J::Shader shader_;
  // Set while the page shows the map itself: the widgets' echoes of it are no choices.
  bool updating_ = false;
};

}  // namespace JEditor
