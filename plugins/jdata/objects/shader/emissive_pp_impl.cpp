/*
 * Keeps one colour picker and a shader's emissive colour in step: onObjectChanged() fills the
 * picker with its signals blocked, and a colour picked by the user is stored and announced by
 * onEmissiveColorChanged().
 */
#include "shader/emissive_pp_impl.h"

#include <QtCore/QSignalBlocker>

#include "jejwidgets/busy_mark.h"
#include "jewidgets/rgb_picker.h"

namespace JEditor {

EmissivePPImpl::EmissivePPImpl(const J::Shader& shader, bool readOnly, QWidget* parent, const char* name,
                               Qt::WindowFlags flags)
    : ShaderEmissivePP(parent, name, flags), shader_(shader) {
  connect(rgbEmissive_, &RGBPicker::valueChanged, this, &EmissivePPImpl::onEmissiveColorChanged);
  rgbEmissive_->setEnabled(!readOnly);
  onObjectChanged();
}

EmissivePPImpl::~EmissivePPImpl() = default;

void EmissivePPImpl::onObjectChanged() {
  BusyMark busy;
  const QSignalBlocker quiet(rgbEmissive_);
  rgbEmissive_->setValue(Maths::Color4b(shader_.emissiveColor()));
}

void EmissivePPImpl::onEmissiveColorChanged(Maths::Color4b colour) {
  BusyMark busy;
  // Picking the colour already stored, as Color4b sees it, neither writes nor emits.
  if (Maths::Color4b(shader_.emissiveColor()).value() == colour.value()) return;
  shader_.setEmissiveColor(Maths::Vec4<float>(colour));
  emit objectChanged(shader_);
}

}  // namespace JEditor
