/*
 * Edits a source's sequence, gravity and emission rate directly, without an apply step. Each
 * editor's slot compares the new value with the stored one, writes only a difference and then
 * emits objectChanged. onObjectChanged goes the other way, from the source to the editors, and
 * also does the first fill at the end of the constructor.
 */
#include "fx_source/fxs_common_pp_impl.h"

#include <QtCore/QSignalBlocker>

#include "common/tolerance.h"
#include "fx_source/emission_rate.h"
#include "jejwidgets/busy_mark.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"

namespace JEditor {

namespace {

// Each axis of the gravity, on a scale of 10^-4 to 10^5.
constexpr float kMaxGravity = 10000.0f;
constexpr int kMinGravityExponent = -4;
constexpr int kMaxGravityExponent = 5;
constexpr int kFirstGravityExponent = 2;

}  // namespace

FXSCommonPPImpl::FXSCommonPPImpl(const J::FxSource& source, bool readOnly, QWidget* parent, const char* name,
                                 Qt::WindowFlags flags)
    : FXSCommonPP(parent, name, flags), source_(source) {
  comboFXCS_->setClassType(J::FxClassSequence::classType());
  comboFXCS_->setPropsButtonEnabled(true);
  comboFXCS_->setNewButtonEnabled(true);
  comboFXCS_->setContext(source_);
  comboFXCS_->setAllowNull(false);
  // The three axes share limits symmetric about zero, so gravity can point either way along each.
  for (int axis = 0; axis < 3; ++axis) {
    gravity_->setMax(axis, kMaxGravity);
    gravity_->setMin(axis, -kMaxGravity);
    gravity_->setExponent(axis, kFirstGravityExponent);
    gravity_->setMaxExponent(axis, kMaxGravityExponent);
    gravity_->setMinExponent(axis, kMinGravityExponent);
  }
  setUpEmissionRateSlider(*fssGenRate_);

  connect(comboFXCS_, &ClassCombo::selectionChanged, this, &FXSCommonPPImpl::onFXCSeqChanged);
  connect(gravity_, &Vec3fPicker::valueChanged, this, &FXSCommonPPImpl::onGravityChanged);
  connect(fssGenRate_, &FloatScaledSlider::valueChanged, this, &FXSCommonPPImpl::onGenerationRateChanged);
  comboFXCS_->setEnabled(!readOnly);
  gravity_->setEnabled(!readOnly);
  fssGenRate_->setEnabled(!readOnly);
  onObjectChanged();
}

FXSCommonPPImpl::~FXSCommonPPImpl() = default;

void FXSCommonPPImpl::onObjectChanged() {
  BusyMark busy;
  {
    // A sequence the chooser does not list shows as its null entry, and a gravity beyond the picker's limits
    // shows clamped: their echo would write what is shown over what is stored.
    const QSignalBlocker quietSequence(comboFXCS_);
    comboFXCS_->setSelection(source_.fxClassSequence());
    const QSignalBlocker quietGravity(gravity_);
    gravity_->setValue(source_.gravity());
  }
  fssGenRate_->setValue(source_.generationRate());
}

void FXSCommonPPImpl::onFXCSeqChanged(const J::Object& chosen) {
  BusyMark busy;
  // Ends a repeated choice before it writes or signals anything.
  if (chosen == source_.fxClassSequence()) return;
  source_.setFxClassSequence(J::FxClassSequence::cast(chosen));
  emit objectChanged(source_);
  // Sent besides objectChanged because the sequence is the source's child row in the tree, which
  // has to be built again.
  emit childrenChanged(source_);
}

void FXSCommonPPImpl::onGravityChanged(const Maths::Vec3f& gravity) {
  BusyMark busy;
  // Compared by sameVector and not bit by bit, so a difference it takes as equal causes neither a
  // write nor a recomputing of boxes.
  if (sameVector(gravity, source_.gravity())) return;
  source_.setGravity(gravity);
  emit objectChanged(source_);
  // Runs after setGravity, since the boxes depend on the stored gravity; without a tool the step
  // is skipped.
  if (JData* tool = getJData()) tool->resetInstanceBoxes(source_);
}

void FXSCommonPPImpl::onGenerationRateChanged(float rate) {
  BusyMark busy;
  if (sameFloat(rate, source_.generationRate())) return;
  source_.setGenerationRate(rate);
  emit objectChanged(source_);
}

}  // namespace JEditor
