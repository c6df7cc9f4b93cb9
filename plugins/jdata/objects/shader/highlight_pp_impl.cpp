/*
 * Links a shader's specular colour, map and shininess with the form. The constructor prepares the
 * combos and the slider before connecting them, then fills the page. Edits go through slots that
 * skip an unchanged value, store a new one and emit objectChanged, with childrenChanged as well
 * for a map. The refill guards its widgets in different ways: a blocker for the picker, updating_
 * for the combos, and the slot's own comparison for the slider.
 */
#include "shader/highlight_pp_impl.h"

#include <QtCore/QSignalBlocker>

#include "common/tolerance.h"
#include "jejwidgets/busy_mark.h"
#include "jejwidgets/class_combo.h"
#include "jewidgets/float_scaled_slider.h"
#include "jewidgets/rgb_picker.h"
#include "shader/shader_maps.h"

namespace JEditor {

SpecularPPImpl::SpecularPPImpl(const J::Shader& shader, bool readOnly, QWidget* parent, const char* name,
                               Qt::WindowFlags flags)
    : ShaderSpecularPP(parent, name, flags), shader_(shader) {
  ShaderMaps::setUp(*comboSpecularMap_, shader_);
  comboTextureType_->setCurrentText(QStringLiteral("Texture"));
  // The range is set before valueChanged is connected, so a value change that it causes cannot
  // reach onShininessChanged() and be written to the shader.
  fssShininess_->setMin(0.0f);
  fssShininess_->setMax(1000.0f);
  fssShininess_->setMinExponent(-2);
  fssShininess_->setMaxExponent(4);
  connect(comboTextureType_, &QComboBox::textActivated, this, &SpecularPPImpl::onTextureTypeChanged);
  connect(comboSpecularMap_, &ClassCombo::selectionChanged, this, &SpecularPPImpl::onSpecularMapChanged);
  connect(rgbSpecular_, &RGBPicker::valueChanged, this, &SpecularPPImpl::onSpecularColorChanged);
  connect(fssShininess_, &FloatScaledSlider::valueChanged, this, &SpecularPPImpl::onShininessChanged);
  rgbSpecular_->setEnabled(!readOnly);
  comboTextureType_->setEnabled(!readOnly);
  comboSpecularMap_->setEnabled(!readOnly);
  fssShininess_->setEnabled(!readOnly);
  onObjectChanged();
}

SpecularPPImpl::~SpecularPPImpl() = default;

void SpecularPPImpl::onObjectChanged() {
  BusyMark busy;
  {
    const QSignalBlocker quiet(rgbSpecular_);
    rgbSpecular_->setValue(Maths::Color4b(shader_.specularColor()));
  }
  // Covers just the call that sets the two combos; their slots return while it is set.
  updating_ = true;
  ShaderMaps::show(*comboTextureType_, *comboSpecularMap_, shader_.specularMap());
  updating_ = false;
  fssShininess_->setValue(shader_.shininess());
}

void SpecularPPImpl::onSpecularMapChanged(const J::Object& chosen) {
  if (updating_) return;
  BusyMark busy;
  // Written with != negated: the same map chosen again goes no further.
  if (!(chosen != shader_.specularMap())) return;
  shader_.setSpecularMap(J::TextureEffect::cast(chosen));
  emit objectChanged(shader_);
  emit childrenChanged(shader_);
}

void SpecularPPImpl::onSpecularColorChanged(Maths::Color4b colour) {
  BusyMark busy;
  if (Maths::Color4b(shader_.specularColor()).value() == colour.value()) return;
  shader_.setSpecularColor(Maths::Vec4<float>(colour));
  emit objectChanged(shader_);
}

void SpecularPPImpl::onShininessChanged(float shininess) {
  BusyMark busy;
  // Also ends an echo of the value that onObjectChanged() puts into the slider, as that signal is
  // not blocked.
  if (sameFloat(shader_.shininess(), shininess)) return;
  shader_.setShininess(shininess);
  emit objectChanged(shader_);
}

// Leaves the shader alone; a write follows only if the map combo then reports a new selection.
void SpecularPPImpl::onTextureTypeChanged(const QString& text) {
  if (updating_) return;
  ShaderMaps::choose(*comboSpecularMap_, text);
}

}  // namespace JEditor
