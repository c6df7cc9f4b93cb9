/*
 * Edits the radius and orientation of one particle class through eight line edits, four
 * distribution combos and a hidden slider. A small table ties each line edit to one float, so
 * showing, validating and committing share code and the slots only pick a row or a combo. Values
 * go out through onObjectChanged and come back through editField, editSpread or
 * onAspectRatioChanged. These compare with or re-read the stored class first, and emit
 * objectChanged only after a write.
 */
#include "fx_particle/fxc_particle_pp_impl.h"

#include "common/tolerance.h"
#include "jejwidgets/busy_mark.h"

namespace JEditor {

namespace {

using Dimension = J::FxClass::Dimension<float>;
using Value = float Dimension::*;

// Single precision, as the run time's own conversions.
constexpr float kRadiansToDegrees = 57.29578f;
// Applied to typed orientation values on their way into the class: 90 typed becomes 90 *
// 0.01745329, about 1.5708. It must stay the inverse of kRadiansToDegrees, or a value would drift
// between being typed and being shown again.
constexpr float kDegreesToRadians = 0.01745329f;

// The aspect ratio, hidden: from 0.001 to 1000 on a scale of 10^-4 to 10^4 that starts at ones.
constexpr float kLeastAspectRatio = 0.001f;
constexpr float kMostAspectRatio = 1000.0f;
constexpr int kMinAspectExponent = -4;
constexpr int kMaxAspectExponent = 4;
constexpr int kFirstAspectExponent = 0;

}  // namespace

// One row of the table: the line edit on the page, the quantity it belongs to (true for
// orientation, false for radius), the float inside that quantity, and the name a refusal shows to
// the user. Both member pointers are applied later, the first to the page and the second to a
// freshly read Dimension, so a row holds no state of its own.
struct FXCParticlePPImpl::Field {
  FocusLineEdit* FXCParticlePP::*edit;
  bool orientation;
  Value value;
  const char* itemName;
};

namespace {

using Field = FXCParticlePPImpl::Field;

// The flag decides the unit as well as the quantity. The orientation's ranges and deltas therefore
// carry true like its initial value, since all four are angles and need the same conversion.
const Field kRIC{&FXCParticlePP::edtRIC_, false, &Dimension::initial, "Initial Radius"};
const Field kRIR{&FXCParticlePP::edtRIR_, false, &Dimension::initialRange, "Initial Radius Range"};
const Field kRDC{&FXCParticlePP::edtRDC_, false, &Dimension::delta, "Delta Radius"};
const Field kRDR{&FXCParticlePP::edtRDR_, false, &Dimension::deltaRange, "Delta Radius Range"};
const Field kOIC{&FXCParticlePP::edtOIC_, true, &Dimension::initial, "Initial Orientation"};
const Field kOIR{&FXCParticlePP::edtOIR_, true, &Dimension::initialRange, "Initial Orientation Range"};
const Field kODC{&FXCParticlePP::edtODC_, true, &Dimension::delta, "Delta Orientation"};
const Field kODR{&FXCParticlePP::edtODR_, true, &Dimension::deltaRange, "Delta Orientation Range"};
// Drives the validators, the read-only state and the refresh. A row missing here would still
// commit through its slot but would never be filled from the class.
const Field* const kFields[] = {&kRIC, &kRIR, &kRDC, &kRDR, &kOIC, &kOIR, &kODC, &kODR};

}  // namespace

FXCParticlePPImpl::FXCParticlePPImpl(const J::FxClassParticle& particleClass, bool readOnly, QWidget* parent,
                                     const char* name, Qt::WindowFlags flags)
    : FXCParticlePP(parent, name, flags), particleClass_(particleClass) {
  for (const Field* field : kFields) numberValidator(*(this->*field->edit));
  // The range has to be set before onObjectChanged at the end of the constructor puts the stored
  // ratio into the slider.
  fssAspectRatio_->setup(kLeastAspectRatio, kMostAspectRatio, kMinAspectExponent, kMaxAspectExponent,
                         kFirstAspectExponent);

  // QComboBox sends activated only for a choice by the user, and also when the same entry is
  // picked again. Filling the combos from the class thus starts no edit, and editSpread has to
  // filter out the unchanged choice itself.
  connect(comboRID_, qOverload<int>(&QComboBox::activated), this, &FXCParticlePPImpl::onRIDChanged);
  connect(comboRDD_, qOverload<int>(&QComboBox::activated), this, &FXCParticlePPImpl::onRDDChanged);
  connect(comboOID_, qOverload<int>(&QComboBox::activated), this, &FXCParticlePPImpl::onOIDChanged);
  connect(comboODD_, qOverload<int>(&QComboBox::activated), this, &FXCParticlePPImpl::onODDChanged);
  connect(edtRIC_, &FocusLineEdit::lostFocus, this, &FXCParticlePPImpl::onRICLostFocus);
  connect(edtRIR_, &FocusLineEdit::lostFocus, this, &FXCParticlePPImpl::onRIRLostFocus);
  connect(edtRDC_, &FocusLineEdit::lostFocus, this, &FXCParticlePPImpl::onRDCLostFocus);
  connect(edtRDR_, &FocusLineEdit::lostFocus, this, &FXCParticlePPImpl::onRDRLostFocus);
  connect(edtOIC_, &FocusLineEdit::lostFocus, this, &FXCParticlePPImpl::onOICLostFocus);
  connect(edtOIR_, &FocusLineEdit::lostFocus, this, &FXCParticlePPImpl::onOIRLostFocus);
  connect(edtODC_, &FocusLineEdit::lostFocus, this, &FXCParticlePPImpl::onODCLostFocus);
  connect(edtODR_, &FocusLineEdit::lostFocus, this, &FXCParticlePPImpl::onODRLostFocus);
  connect(fssAspectRatio_, &FloatScaledSlider::valueChanged, this, &FXCParticlePPImpl::onAspectRatioChanged);

  for (const Field* field : kFields) (this->*field->edit)->setEnabled(!readOnly);
  for (QWidget* combo : {comboRID_, comboRDD_, comboOID_, comboODD_}) combo->setEnabled(!readOnly);
  // Disabled whatever readOnly says, because the row is hidden; the slider is still kept at the
  // stored ratio.
  fssAspectRatio_->setEnabled(false);
  grpAspectRatio_->hide();
  onObjectChanged();
}

FXCParticlePPImpl::~FXCParticlePPImpl() = default;

// Refreshes every widget from the class, also once at the end of the constructor. Text typed but
// not yet committed is overwritten.
void FXCParticlePPImpl::onObjectChanged() {
  BusyMark busy;
  for (const Field* field : kFields) showField(*field);
  const Dimension radius = particleClass_.radius();
  const Dimension orientation = particleClass_.orientation();
  comboRID_->setSelection(radius.initialDistribution);
  comboRDD_->setSelection(radius.deltaDistribution);
  comboOID_->setSelection(orientation.initialDistribution);
  comboODD_->setSelection(orientation.deltaDistribution);
  fssAspectRatio_->setValue(particleClass_.aspectRatio());
}

Dimension FXCParticlePPImpl::dimension(bool orientation) const {
  return orientation ? particleClass_.orientation() : particleClass_.radius();
}

// Replaces the whole quantity, so callers start from dimension() and change one member; a
// Dimension built from scratch would reset the others. The returned code is what editField's write
// step hands on to commitTyped.
unsigned int FXCParticlePPImpl::setDimension(bool orientation, const Dimension& value) {
  return orientation ? particleClass_.setOrientation(value) : particleClass_.setRadius(value);
}

// Shows the stored float, turned into degrees for the orientation: 0.5 radians is shown as 0.5 *
// 57.29578, about 28.648. Radius values are shown unscaled.
void FXCParticlePPImpl::showField(const Field& field) {
  const float stored = dimension(field.orientation).*field.value;
  (this->*field.edit)->setText(numberText(field.orientation ? stored * kRadiansToDegrees : stored));
}

// Commits one line edit by giving commitTyped a way to read the stored value, a way to write a new
// one and the unit factor. A refused value is reported and the stored one shown again, a written
// one is announced, and any other outcome changes and emits nothing.
void FXCParticlePPImpl::editField(const Field& field) {
  // A focus loss that arrives while a refusal is still active is dropped, so one refused value
  // does not set off a second commit.
  if (refusal_.active()) return;
  const auto stored = [this, &field] { return dimension(field.orientation).*field.value; };
  const auto write = [this, &field](float value) {
    // The record is read at the moment of writing, not when the edit began, so the other members
    // go back with their current values.
    Dimension record = dimension(field.orientation);
    record.*field.value = value;
    return setDimension(field.orientation, record);
  };
  const TypedEdit edit =
      commitTyped(*(this->*field.edit), stored, write, field.orientation ? kDegreesToRadians : 1.0f);
  if (edit == TypedEdit::kRefused) {
    refusal_.refuse(this, QString::fromLatin1(field.itemName));
    // The rejected text is replaced by the stored value; left standing, it would be committed
    // again at the next loss of focus.
    BusyMark busy;
    showField(field);
  } else if (edit == TypedEdit::kWritten) {
    emit objectChanged(particleClass_);
  }
}

// Stores the distribution chosen in a combo in the member that spread points to. The inner block
// ends the BusyMark before objectChanged is emitted, so listeners run outside it. Choosing the
// stored distribution again leaves the function without a write or a signal.
void FXCParticlePPImpl::editSpread(bool orientation, Spread spread, const FXDistCombo& combo) {
  const J::FxClass::distribution chosen = combo.selection();
  {
    BusyMark busy;
    Dimension stored = dimension(orientation);
    if (stored.*spread == chosen) return;
    stored.*spread = chosen;
    setDimension(orientation, stored);
  }
  emit objectChanged(particleClass_);
}

// The eight slots differ only in their row; unit, target float and refusal name all follow from
// it.
void FXCParticlePPImpl::onRICLostFocus() { editField(kRIC); }
void FXCParticlePPImpl::onRIRLostFocus() { editField(kRIR); }
void FXCParticlePPImpl::onRDCLostFocus() { editField(kRDC); }
void FXCParticlePPImpl::onRDRLostFocus() { editField(kRDR); }
void FXCParticlePPImpl::onOICLostFocus() { editField(kOIC); }
void FXCParticlePPImpl::onOIRLostFocus() { editField(kOIR); }
void FXCParticlePPImpl::onODCLostFocus() { editField(kODC); }
void FXCParticlePPImpl::onODRLostFocus() { editField(kODR); }

// The flag, the member and the combo must agree: false goes with the radius combos and true with
// the orientation combos.
void FXCParticlePPImpl::onRIDChanged() { editSpread(false, &Dimension::initialDistribution, *comboRID_); }
void FXCParticlePPImpl::onRDDChanged() { editSpread(false, &Dimension::deltaDistribution, *comboRDD_); }
void FXCParticlePPImpl::onOIDChanged() { editSpread(true, &Dimension::initialDistribution, *comboOID_); }
void FXCParticlePPImpl::onODDChanged() { editSpread(true, &Dimension::deltaDistribution, *comboODD_); }

void FXCParticlePPImpl::onAspectRatioChanged(float ratio) {
  {
    BusyMark busy;
    // Stops a ratio that matches the stored one, so a slider reporting back the value
    // onObjectChanged just gave it causes neither a write nor a signal.
    if (sameFloat(ratio, particleClass_.aspectRatio())) return;
    particleClass_.setAspectRatio(ratio);
  }
  emit objectChanged(particleClass_);
}

}  // namespace JEditor
