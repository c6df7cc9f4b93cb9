// The properties dialog of a shader: the "Object" tab and "Diffuse", "Specular", "Ambient", "Emissive" and
// "Effects", its colours, maps, shininess and rendering flags.
#pragma once

#include "common/obj_prop_dlg.h"
#include "jserver/shader.h"

namespace JEditor {

class AmbientPPImpl;
class DiffusePPImpl;
class EffectsPPImpl;
class EmissivePPImpl;
class SpecularPPImpl;

class ShaderPropDlg : public ObjPropDlg {
  Q_OBJECT

 public:
  ShaderPropDlg(const J::Shader& shader, bool readOnly, const QString& caption, const QPixmap* icon,
                QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags);
  ~ShaderPropDlg() override;

 public slots:
  void onObjectChanged(const J::Object& object) override;

 private:
  J::Shader shader_;
  DiffusePPImpl* diffuse_;
  SpecularPPImpl* specular_;
  AmbientPPImpl* ambient_;
  EmissivePPImpl* emissive_;
  EffectsPPImpl* effects_;
};

}  // namespace JEditor
