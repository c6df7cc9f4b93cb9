/*
 * Carries edits on the page straight into the light, and shows the light's values again when told
 * that it changed. Each edit slot compares the new value with the light's, writes only a real
 * difference and then emits objectChanged. The same comparison stops a value that onObjectChanged
 * has just put into a slider from being written back. The limit of the intensity at the radius
 * hangs on the intensity at the source, so both paths set it anew.
 */
#include "light/light_ci_pp_impl.h"

#include <QtCore/QSignalBlocker>

#include <algorithm>

#include "common/tolerance.h"
#include "jejwidgets/busy_mark.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jewidgets/float_scaled_slider.h"
#include "jewidgets/rgb_picker.h"

namespace JEditor {

namespace {

constexpr float kLeast = 0.01f;
constexpr float kMost = 10000.0f;
constexpr float kBrightestAtRadius = 1.0f;

void setUpSlider(FloatScaledSlider& slider) { slider.setup(kLeast, kMost, -3, 6, 1); }

// The intensity at the radius stays at or below the one at the source and 1, and its limit never falls
// below the slider's own minimum.
float mostAtRadius(float atSource) { return std::max(kLeast, std::min(atSource, kBrightestAtRadius)); }

}  // namespace

LightCIPPImpl::LightCIPPImpl(const J::Light& light, bool readOnly, QWidget* parent, const char* name,
                             Qt::WindowFlags flags)
    : LightColorIntensPP(parent, name, flags), light_(light) {
  // The ranges are set before the signals are connected, so this set-up cannot reach the edit
  // slots and write to the light.
  setUpSlider(*fssRadius_);
  setUpSlider(*fssIntensityO_);
  setUpSlider(*fssIntensityR_);
  connect(fssRadius_, &FloatScaledSlider::valueChanged, this, &LightCIPPImpl::onChangedRadius);
  connect(fssIntensityR_, &FloatScaledSlider::valueChanged, this, &LightCIPPImpl::onChangedIntensityR);
  connect(fssIntensityO_, &FloatScaledSlider::valueChanged, this, &LightCIPPImpl::onChangedIntensityO);
  connect(rgbColor_, &RGBPicker::valueChanged, this, &LightCIPPImpl::onChangedColor);
  fssRadius_->setEnabled(!readOnly);
  fssIntensityR_->setEnabled(!readOnly);
  fssIntensityO_->setEnabled(!readOnly);
  rgbColor_->setEnabled(!readOnly);
  onObjectChanged();
}

LightCIPPImpl::~LightCIPPImpl() = default;

void LightCIPPImpl::onObjectChanged() {
  BusyMark busy;
  const float atSource = light_.intensityO();
  fssRadius_->setValue(light_.radius());
  // The limit first, so that a higher one than before lets the value show.
  fssIntensityR_->setMax(mostAtRadius(atSource));
  fssIntensityR_->setValue(light_.intensityR());
  fssIntensityO_->setValue(atSource);
  // Holds back the picker's signals until the method ends, so that showing the light's colour
  // cannot come back as an edit through onChangedColor.
  const QSignalBlocker quiet(rgbColor_);
  rgbColor_->setValue(Maths::Color4b(light_.color()));
}

void LightCIPPImpl::onChangedRadius(float radius) {
  {
    // The inner block ends the busy mark before the boxes are measured again. The return leaves
    // the whole method, so an unchanged radius measures nothing.
    BusyMark busy;
    if (sameFloat(light_.radius(), radius)) return;
    light_.setRadius(radius);
    emit objectChanged(light_);
  }
  if (JData* tool = getJData()) tool->resetInstanceBoxes(light_);
}

void LightCIPPImpl::onChangedIntensityR(float intensity) {
  BusyMark busy;
  if (sameFloat(light_.intensityR(), intensity)) return;
  light_.setIntensityR(intensity);
  emit objectChanged(light_);
}

void LightCIPPImpl::onChangedIntensityO(float intensity) {
  // Set before the comparison, so the limit follows the slider even when nothing is written: 0.4
  // at the source gives a limit of 0.4, 5 gives 1.
  fssIntensityR_->setMax(mostAtRadius(intensity));
  BusyMark busy;
  if (sameFloat(light_.intensityO(), intensity)) return;
  light_.setIntensityO(intensity);
  emit objectChanged(light_);
}

void LightCIPPImpl::onChangedColor(Maths::Color4b colour) {
  BusyMark busy;
  if (Maths::Color4b(light_.color()).value() == colour.value()) return;
  light_.setColor(Maths::Vec3<float>(colour));
  emit objectChanged(light_);
}

}  // namespace JEditor
