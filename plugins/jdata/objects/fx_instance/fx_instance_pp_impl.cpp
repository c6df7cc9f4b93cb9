#include "fx_instance/fx_instance_pp_impl.h"

#include "common/tolerance.h"
#include "jejwidgets/busy_mark.h"

namespace JEditor {

namespace {

// Particles per second, as the source's own rate is edited.
constexpr float kMaxRate = 5000.0f;
constexpr int kMinRateExponent = -6;
constexpr int kMaxRateExponent = 5;
constexpr int kFirstRateExponent = 2;

}  // namespace

FXInstancePPImpl::FXInstancePPImpl(const J::FxInstance& instance, bool readOnly, QWidget* parent, const char* name,
                                   Qt::WindowFlags flags)
    : FXInstancePP(parent, name, flags), instance_(instance), readOnly_(readOnly) {
  fssGenRate_->setMax(kMaxRate);
  fssGenRate_->setMin(0.0f);
  fssGenRate_->setExponent(kFirstRateExponent);
  fssGenRate_->setMaxExponent(kMaxRateExponent);
  fssGenRate_->setMinExponent(kMinRateExponent);
  connect(chkGenRate_, &QCheckBox::toggled, this, &FXInstancePPImpl::onChkGenRateToggled);
  connect(fssGenRate_, &FloatScaledSlider::valueChanged, this, &FXInstancePPImpl::onGenRateValueChanged);
  chkGenRate_->setEnabled(!readOnly_);
  fssGenRate_->setEnabled(!readOnly_);
  onObjectChanged();
}

FXInstancePPImpl::~FXInstancePPImpl() = default;

void FXInstancePPImpl::onObjectChanged() {
  BusyMark busy;
  const bool overriding = instance_.overrideGenRate();
  chkGenRate_->setChecked(overriding);
  showRate(overriding);
}

void FXInstancePPImpl::showRate(bool overriding) {
  fssGenRate_->setEnabled(overriding && !readOnly_);
  if (overriding) fssGenRate_->setValue(instance_.generationRate());
}

void FXInstancePPImpl::onChkGenRateToggled(bool on) {
  BusyMark busy;
  // The override first: without it the engine gives the source's rate, not the instance's own.
  const bool changed = on != instance_.overrideGenRate();
  if (changed) instance_.setOverrideGenRate(on);
  showRate(on);
  if (changed) emit objectChanged(instance_);
}

void FXInstancePPImpl::onGenRateValueChanged(float rate) {
  BusyMark busy;
  if (sameFloat(rate, instance_.generationRate())) return;
  instance_.setGenerationRate(rate);
  emit objectChanged(instance_);
}

}  // namespace JEditor
