/*
 * Moves a shader's diffuse switch, colour and map between the shader and the form. Each slot that
 * writes follows one order: return if the shader already holds the value, store it, emit the
 * change, then call optimizeAndReRead(), which refills the whole page from the shader. A refill
 * must therefore not count as an edit: signal blockers silence the check box and the picker, and
 * updating_ makes the two combo slots return at once.
 */
#include "shader/diffuse_pp_impl.h"

#include <QtCore/QSignalBlocker>

#include "jejwidgets/busy_mark.h"
#include "jejwidgets/class_combo.h"
#include "jewidgets/rgba_picker.h"
#include "shader/shader_maps.h"

namespace JEditor {

DiffusePPImpl::DiffusePPImpl(const J::Shader& shader, bool readOnly, QWidget* parent, const char* name,
                             Qt::WindowFlags flags)
    : ShaderDiffusePP(parent, name, flags), shader_(shader), readOnly_(readOnly) {
  // QComboBox emits textActivated for a user's choice only, so setting the text here would not
  // reach onTextureTypeChanged() even after the connection.
  comboTextureType_->setCurrentText(QStringLiteral("Texture"));
  ShaderMaps::setUp(*comboDiffuseMap_, shader_);
  connect(comboDiffuseMap_, &ClassCombo::selectionChanged, this, &DiffusePPImpl::onDiffuseMapChanged);
  connect(chkUseShaderDiffuse_, &QCheckBox::toggled, this, &DiffusePPImpl::onUseDiffuseToggled);
  connect(rgbaDiffuse_, &RGBAPicker::valueChanged, this, &DiffusePPImpl::onDiffuseColorChanged);
  connect(comboTextureType_, &QComboBox::textActivated, this, &DiffusePPImpl::onTextureTypeChanged);
  onObjectChanged();
}

DiffusePPImpl::~DiffusePPImpl() = default;

void DiffusePPImpl::onObjectChanged() {
  {
    BusyMark busy;
    // The combos keep their signals during the refill, unlike the widgets under a blocker below;
    // the flag stops only this page's slots from taking them as choices.
    updating_ = true;
    ShaderMaps::show(*comboTextureType_, *comboDiffuseMap_, shader_.diffuseMap());
    updating_ = false;
    const QSignalBlocker quietUse(chkUseShaderDiffuse_);
    const QSignalBlocker quietColour(rgbaDiffuse_);
    chkUseShaderDiffuse_->setChecked(shader_.useMaterialDiffuse());
    rgbaDiffuse_->setValue(Maths::Color4b(shader_.diffuseColor()));
    chkAlphaMask_->setChecked(shader_.alphaMask());
  }
  setWidgetStates();
}

void DiffusePPImpl::setWidgetStates() {
  chkUseShaderDiffuse_->setEnabled(!readOnly_);
  rgbaDiffuse_->setEnabled(!readOnly_ && chkUseShaderDiffuse_->isChecked());
  comboDiffuseMap_->setEnabled(!readOnly_);
  comboTextureType_->setEnabled(!readOnly_);
  chkAlphaMask_->setEnabled(false);
}

// optimize() may change settings that the page shows, such as the alpha mask, so the widgets are
// filled again from the shader.
void DiffusePPImpl::optimizeAndReRead() {
  BusyMark busy;
  shader_.optimize();
  onObjectChanged();
}

void DiffusePPImpl::onDiffuseMapChanged(const J::Object& chosen) {
  if (updating_) return;
  BusyMark busy;
  // Choosing the map already in use ends here, with no write, no signal and no optimize().
  if (!(chosen != shader_.diffuseMap())) return;
  shader_.setDiffuseMap(J::TextureEffect::cast(chosen));
  emit objectChanged(shader_);
  // A new map also changes which textures count as the shader's children, which the switch and the
  // colour do not.
  emit childrenChanged(shader_);
  optimizeAndReRead();
}

void DiffusePPImpl::onUseDiffuseToggled(bool on) {
  BusyMark busy;
  if (on == shader_.useMaterialDiffuse()) return;
  shader_.setUseMaterialDiffuse(on);
  emit objectChanged(shader_);
  optimizeAndReRead();
}

void DiffusePPImpl::onDiffuseColorChanged(Maths::Color4b colour) {
  BusyMark busy;
  if (Maths::Color4b(shader_.diffuseColor()).value() == colour.value()) return;
  shader_.setDiffuseColor(Maths::Vec4<float>(colour));
  emit objectChanged(shader_);
  optimizeAndReRead();
}

// Picking a type writes nothing to the shader here; it acts on the map combo, whose
// selectionChanged leads to onDiffuseMapChanged().
void DiffusePPImpl::onTextureTypeChanged(const QString& text) {
  if (updating_) return;
  ShaderMaps::choose(*comboDiffuseMap_, text);
}

}  // namespace JEditor
