/*
 * Ties the check box and the slider to one fx instance. User edits arrive through the slots, are
 * compared with the instance, written if different and then signalled. Reads go the other way and
 * rely on the same comparisons to keep them from writing back.
 */
#include "fx_instance/fx_instance_pp_impl.h"

#include "common/tolerance.h"
#include "fx_source/emission_rate.h"
#include "jejwidgets/busy_mark.h"

namespace JEditor {

FXInstancePPImpl::FXInstancePPImpl(const J::FxInstance& instance, bool readOnly, QWidget* parent, const char* name,
                                   Qt::WindowFlags flags)
    : FXInstancePP(parent, name, flags), instance_(instance), readOnly_(readOnly) {
  // Set up before the slots are connected, so this step cannot reach the instance.
  setUpEmissionRateSlider(*fssGenRate_);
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
  // A changed box fires the toggled slot, which finds the flag equal to the instance's and writes
  // nothing.
  chkGenRate_->setChecked(overriding);
  showRate(overriding);
}

void FXInstancePPImpl::showRate(bool overriding) {
  fssGenRate_->setEnabled(overriding && !readOnly_);
  // With the override off the slider is only disabled and keeps its last value.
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
  // Equal rates stop here, including the value showRate() has just put into the slider.
  if (sameFloat(rate, instance_.generationRate())) return;
  instance_.setGenerationRate(rate);
  emit objectChanged(instance_);
}

}  // namespace JEditor
