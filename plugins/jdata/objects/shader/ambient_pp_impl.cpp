/*
 * Carries a shader's ambient switch and colour between the shader and the form. The constructor
 * connects the widgets and then fills them; from there each edit goes to a slot that drops a value
 * the shader already holds, or else stores it and emits objectChanged. The refresh and the toggle
 * both end in setWidgetStates(), since the picker's enabled state depends on the check box.
 */
#include "shader/ambient_pp_impl.h"

#include <QtCore/QSignalBlocker>

#include "jejwidgets/busy_mark.h"
#include "jewidgets/rgb_picker.h"

namespace JEditor {

AmbientPPImpl::AmbientPPImpl(const J::Shader& shader, bool readOnly, QWidget* parent, const char* name,
                             Qt::WindowFlags flags)
    : ShaderAmbientPP(parent, name, flags), shader_(shader), readOnly_(readOnly) {
  connect(chkUseShaderAmbient_, &QCheckBox::toggled, this, &AmbientPPImpl::onUseAmbientToggled);
  connect(rgbAmbient_, &RGBPicker::valueChanged, this, &AmbientPPImpl::onAmbientColorChanged);
  onObjectChanged();
}

AmbientPPImpl::~AmbientPPImpl() = default;

void AmbientPPImpl::onObjectChanged() {
  {
    BusyMark busy;
    // Blocked signals keep the refresh from running the two edit slots.
    const QSignalBlocker quietUse(chkUseShaderAmbient_);
    const QSignalBlocker quietColour(rgbAmbient_);
    chkUseShaderAmbient_->setChecked(shader_.useMaterialAmbient());
    rgbAmbient_->setValue(Maths::Color4b(shader_.ambientColor()));
  }
  setWidgetStates();
}

void AmbientPPImpl::setWidgetStates() {
  chkUseShaderAmbient_->setEnabled(!readOnly_);
  rgbAmbient_->setEnabled(!readOnly_ && chkUseShaderAmbient_->isChecked());
}

void AmbientPPImpl::onUseAmbientToggled(bool on) {
  {
    BusyMark busy;
    if (on != shader_.useMaterialAmbient()) {
      shader_.setUseMaterialAmbient(on);
      emit objectChanged(shader_);
    }
  }
  // Runs even when nothing was written, so that the picker follows the box.
  setWidgetStates();
}

void AmbientPPImpl::onAmbientColorChanged(Maths::Color4b colour) {
  BusyMark busy;
  // Both sides are compared as Color4b, so a float difference lost in that conversion causes no
  // write.
  if (Maths::Color4b(shader_.ambientColor()).value() == colour.value()) return;
  shader_.setAmbientColor(Maths::Vec4<float>(colour));
  emit objectChanged(shader_);
}

}  // namespace JEditor
