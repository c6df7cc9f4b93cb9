// The "Diffuse" page of a shader: whether the shader's own diffuse colour is used, that colour with its
// alpha, the diffuse map of the type chosen, and whether the map's alpha is a mask, which is shown and never
// edited. After each write the shader decides again how it blends and the page shows the result.
#pragma once

#include "jserver/shader.h"
#include "shader/shader_diffuse_pp.h"

namespace JEditor {

class DiffusePPImpl : public ShaderDiffusePP {
  Q_OBJECT

 public:
  DiffusePPImpl(const J::Shader& shader, bool readOnly, QWidget* parent, const char* name, Qt::WindowFlags flags);
  ~DiffusePPImpl() override;

 signals:
  void objectChanged(const J::Object& object);
  void childrenChanged(const J::Object& object);

 public slots:
  // Shows the shader's diffuse settings again; writes nothing.
  virtual void onObjectChanged();

 protected slots:
  void onDiffuseMapChanged(const J::Object& chosen);
  void onUseDiffuseToggled(bool on);
  void onDiffuseColorChanged(Maths::Color4b colour);
  void onTextureTypeChanged(const QString& text);

 private:
  void setWidgetStates();
  void optimizeAndReRead();

  J::Shader shader_;
  bool readOnly_;
  // Set while the page shows the map itself: the widgets' echoes of it are no choices.
  bool updating_ = false;
};

}  // namespace JEditor
