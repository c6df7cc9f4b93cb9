/*
 * Assembles the dialog from five pages that are given the same shader, and passes a change of that
 * shader on to each of them.
 */
#include "shader/shader_prop_dlg.h"

#include "shader/ambient_pp_impl.h"
#include "shader/diffuse_pp_impl.h"
#include "shader/effects_pp_impl.h"
#include "shader/emissive_pp_impl.h"
#include "shader/highlight_pp_impl.h"

namespace JEditor {

ShaderPropDlg::ShaderPropDlg(const J::Shader& shader, bool readOnly, const QString& caption, const QPixmap* icon,
                             QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : ObjPropDlg(shader, readOnly, caption, icon, parent, name, modal, flags), shader_(shader) {
  const Qt::WindowFlags none;
  // The pages start without a parent and are handed to addPage; the pointers are kept so that
  // onObjectChanged can reach them.
  diffuse_ = new DiffusePPImpl(shader_, readOnly, nullptr, "DiffusePPImpl", none);
  addPage(diffuse_, QStringLiteral("&Diffuse"));
  specular_ = new SpecularPPImpl(shader_, readOnly, nullptr, "SpecularPPImpl", none);
  addPage(specular_, QStringLiteral("&Specular"));
  ambient_ = new AmbientPPImpl(shader_, readOnly, nullptr, "AmbientPPImpl", none);
  addPage(ambient_, QStringLiteral("&Ambient"));
  emissive_ = new EmissivePPImpl(shader_, readOnly, nullptr, "EmissivePPImpl", none);
  addPage(emissive_, QStringLiteral("&Emissive"));
  effects_ = new EffectsPPImpl(shader_, readOnly, nullptr, "EffectsPPImpl", none);
  // The mnemonic is on the first "f" because "&Emissive" already takes Alt+E.
  addPage(effects_, QStringLiteral("E&ffects"));
  setHelpPage("J_Data/shader.html");
}

ShaderPropDlg::~ShaderPropDlg() = default;

void ShaderPropDlg::onObjectChanged(const J::Object& object) {
  // When isOwnChange says no, neither the base dialog nor a page refreshes.
  if (!isOwnChange(object)) return;
  ObjPropDlg::onObjectChanged(object);
  // The pages need no argument, as each was given the shader when it was made.
  diffuse_->onObjectChanged();
  specular_->onObjectChanged();
  ambient_->onObjectChanged();
  emissive_->onObjectChanged();
  effects_->onObjectChanged();
}

}  // namespace JEditor
