/*
 * Ties three check boxes to three flags of a shader. Each toggled slot only names its flag's
 * getter and setter and passes them to setFlag(), which does the comparison, the write and the
 * signal for all three. No box depends on another, so read-only is applied once in the constructor
 * and not kept.
 */
#include "shader/effects_pp_impl.h"

#include <QtCore/QSignalBlocker>

#include "jejwidgets/busy_mark.h"

namespace JEditor {

EffectsPPImpl::EffectsPPImpl(const J::Shader& shader, bool readOnly, QWidget* parent, const char* name,
                             Qt::WindowFlags flags)
    : ShaderEffectsPP(parent, name, flags), shader_(shader) {
  chkDisableDepthWrite_->setEnabled(!readOnly);
  chkAdditiveBlend_->setEnabled(!readOnly);
  chkClampedAddressing_->setEnabled(!readOnly);
  connect(chkDisableDepthWrite_, &QCheckBox::toggled, this, &EffectsPPImpl::onDisableDepthWriteToggled);
  connect(chkAdditiveBlend_, &QCheckBox::toggled, this, &EffectsPPImpl::onAdditiveBlendToggled);
  connect(chkClampedAddressing_, &QCheckBox::toggled, this, &EffectsPPImpl::onClampedAddressingToggled);
  onObjectChanged();
}

EffectsPPImpl::~EffectsPPImpl() = default;

void EffectsPPImpl::onObjectChanged() {
  BusyMark busy;
  // Without the blockers a box that changes here would run its slot; setFlag() would then find the
  // flag equal and return, so they spare that round trip.
  const QSignalBlocker quietDepth(chkDisableDepthWrite_);
  const QSignalBlocker quietBlend(chkAdditiveBlend_);
  const QSignalBlocker quietClamp(chkClampedAddressing_);
  chkDisableDepthWrite_->setChecked(shader_.depthWriteDisable());
  chkAdditiveBlend_->setChecked(shader_.additiveBlend());
  chkClampedAddressing_->setChecked(shader_.clampedTextureAddressing());
}

// Works through pointers to members, so one body serves each flag. For example, ticking additive
// blending while additiveBlend() is false calls setAdditiveBlend(true) and emits once; a second
// call with true returns at the comparison. The setter's result is not used.
void EffectsPPImpl::setFlag(bool (J::Shader::*get)() const, unsigned int (J::Shader::*set)(bool), bool on) {
  BusyMark busy;
  if ((shader_.*get)() == on) return;
  (shader_.*set)(on);
  emit objectChanged(shader_);
}

void EffectsPPImpl::onDisableDepthWriteToggled(bool on) {
  setFlag(&J::Shader::depthWriteDisable, &J::Shader::setDepthWriteDisable, on);
}

void EffectsPPImpl::onAdditiveBlendToggled(bool on) {
  setFlag(&J::Shader::additiveBlend, &J::Shader::setAdditiveBlend, on);
}

void EffectsPPImpl::onClampedAddressingToggled(bool on) {
  setFlag(&J::Shader::clampedTextureAddressing, &J::Shader::setClampedTextureAddressing, on);
}

}  // namespace JEditor
