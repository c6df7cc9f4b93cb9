/*
 * Couples two sliders in degrees to a light's two angles in radians. Reading sets both sliders
 * from the light; a moved slider first shifts the other's bound, then writes the light and emits
 * objectChanged if the angle really differs.
 */
#include "light/light_angle_pp_impl.h"

#include <algorithm>

#include "common/tolerance.h"
#include "jejwidgets/busy_mark.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jewidgets/float_scaled_slider.h"

namespace JEditor {

namespace {

// 180 / pi and pi / 180 in single precision.
constexpr float kDegreesPerRadian = 57.2957763671875f;
constexpr float kRadiansPerDegree = 0.01745329238474369f;
constexpr float kWidest = 90.0f;

void setUpSlider(FloatScaledSlider& slider) { slider.setup(0.0f, kWidest, -3, 3, 3); }

// A cross limit stays within 0 to 90 degrees, so that it never passes the slider's other bound.
float limit(float degrees) { return std::clamp(degrees, 0.0f, kWidest); }

}  // namespace

LightAnglePPImpl::LightAnglePPImpl(const J::Light& light, bool readOnly, QWidget* parent, const char* name,
                                   Qt::WindowFlags flags)
    : LightAnglePP(parent, name, flags), light_(light) {
  setUpSlider(*fssMinAngle_);
  setUpSlider(*fssMaxAngle_);
  // Connected before the first read, so a slot may run during it; the comparison with the light's
  // own angle then keeps it from writing back.
  connect(fssMinAngle_, &FloatScaledSlider::valueChanged, this, &LightAnglePPImpl::onChangedMinAngle);
  connect(fssMaxAngle_, &FloatScaledSlider::valueChanged, this, &LightAnglePPImpl::onChangedMaxAngle);
  fssMinAngle_->setEnabled(!readOnly);
  fssMaxAngle_->setEnabled(!readOnly);
  onObjectChanged();
}

LightAnglePPImpl::~LightAnglePPImpl() = default;

void LightAnglePPImpl::onObjectChanged() {
  BusyMark busy;
  const float inner = light_.minAngle() * kDegreesPerRadian;
  const float outer = light_.maxAngle() * kDegreesPerRadian;
  // The limits first, so that each slider can show its value whatever the last read left.
  fssMaxAngle_->setMin(limit(inner));
  // With angles of 30 and 60 degrees, the outer slider runs from 30 to 90 and the inner from 0 to
  // 60.
  fssMinAngle_->setMax(limit(outer));
  fssMinAngle_->setValue(inner);
  fssMaxAngle_->setValue(outer);
}

void LightAnglePPImpl::onChangedMinAngle(float degrees) {
  // The bound moves before the comparison below, so it follows the slider even when nothing is
  // written.
  fssMaxAngle_->setMin(limit(degrees));
  const float radians = degrees * kRadiansPerDegree;
  BusyMark busy;
  // Compared in radians with a tolerance, since the trip through degrees can alter the last digits
  // and would otherwise count as an edit.
  if (sameFloat(light_.minAngle(), radians)) return;
  light_.setMinAngle(radians);
  emit objectChanged(light_);
}

void LightAnglePPImpl::onChangedMaxAngle(float degrees) {
  fssMinAngle_->setMax(limit(degrees));
  const float radians = degrees * kRadiansPerDegree;
  {
    // The block ends the busy mark before the instance boxes are reset. The return inside it
    // leaves the whole method, so an unchanged angle resets nothing.
    BusyMark busy;
    if (sameFloat(light_.maxAngle(), radians)) return;
    light_.setMaxAngle(radians);
    emit objectChanged(light_);
  }
  if (JData* tool = getJData()) tool->resetInstanceBoxes(light_);
}

}  // namespace JEditor
