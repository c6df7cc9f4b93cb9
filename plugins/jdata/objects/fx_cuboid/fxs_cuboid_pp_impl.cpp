/*
 * Ties the form's editors to one cuboid fx source, with the same slots serving all three axes:
 * each connection captures its axis, and the slot uses it to pick the editor and the component.
 * Numbers pass through takeComponent, which learns from a VectorField which getter and setter to
 * call, while the drop-downs and check boxes write directly. Each slot compares with the stored
 * value before it writes, so repeated signals and the page's own refresh cause no edit.
 */
#include "fx_cuboid/fxs_cuboid_pp_impl.h"

#include <QtCore/QLocale>
#include <QtGui/QValidator>

#include "common/tolerance.h"
#include "jejwidgets/busy_mark.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jewidgets/msg_j_bad_value.h"

namespace JEditor {

namespace {

const FXSCuboidPPImpl::VectorField kLocationRange = {&J::FxSourceCuboid::locationRange,
                                                     &J::FxSourceCuboid::setLocationRange, "Location Range"};
const FXSCuboidPPImpl::VectorField kVelocity = {&J::FxSourceCuboid::velocity, &J::FxSourceCuboid::setVelocity,
                                                "Velocity"};
const FXSCuboidPPImpl::VectorField kVelocityRange = {&J::FxSourceCuboid::velocityRange,
                                                     &J::FxSourceCuboid::setVelocityRange, "Velocity Range"};

// A result code with its top bit set is a failure.
bool failed(unsigned int result) { return (result & 0x80000000u) != 0; }

QString numberText(float value) { return QString::number(double(value), 'g', 6); }

}  // namespace

// The base constructor has already run setupUi when the arrays copy the widget pointers, so they
// are set by then. Each array lists its editors in the order x, y, z, which makes its index the
// axis passed to the source.
FXSCuboidPPImpl::FXSCuboidPPImpl(const J::FxSourceCuboid& source, bool readOnly, QWidget* parent, const char* name,
                                 Qt::WindowFlags flags)
    : FXSCuboidPP(parent, name, flags),
      source_(source),
      locRange_{edtLocRangeX_, edtLocRangeY_, edtLocRangeZ_},
      locDist_{comboLRDistX_, comboLRDistY_, comboLRDistZ_},
      velocity_{edtVelCenX_, edtVelCenY_, edtVelCenZ_},
      velRange_{edtVelRangeX_, edtVelRangeY_, edtVelRangeZ_},
      velDist_{comboVelDistX_, comboVelDistY_, comboVelDistZ_} {
  for (int axis = 0; axis < 3; ++axis) {
    connectEdit(locRange_[axis], axis, &FXSCuboidPPImpl::onLocRangeChanged);
    connectCombo(locDist_[axis], axis, &FXSCuboidPPImpl::onLocDistChanged);
    connectEdit(velocity_[axis], axis, &FXSCuboidPPImpl::onVelChanged);
    connectEdit(velRange_[axis], axis, &FXSCuboidPPImpl::onVelRangeChanged);
    connectCombo(velDist_[axis], axis, &FXSCuboidPPImpl::onVelDistChanged);
    // The casts give the list a single element type, without which the mixed editor classes could
    // not stand in one loop.
    for (QWidget* editor : {static_cast<QWidget*>(locRange_[axis]), static_cast<QWidget*>(locDist_[axis]),
                            static_cast<QWidget*>(velocity_[axis]), static_cast<QWidget*>(velRange_[axis]),
                            static_cast<QWidget*>(velDist_[axis])}) {
      editor->setEnabled(!readOnly);
    }
  }
  connect(chkWorldVelocity_, &QCheckBox::toggled, this, &FXSCuboidPPImpl::onWorldVelocityToggled);
  connect(chkAddEmitterVel_, &QCheckBox::toggled, this, &FXSCuboidPPImpl::onAddEmitterVelToggled);
  chkWorldVelocity_->setEnabled(!readOnly);
  chkAddEmitterVel_->setEnabled(!readOnly);
  // The first fill runs with the connections in place. A check box that becomes checked here emits
  // toggled, but its slot finds the same value in the source and returns.
  onObjectChanged();
}

FXSCuboidPPImpl::~FXSCuboidPPImpl() = default;

void FXSCuboidPPImpl::connectEdit(FocusLineEdit* edit, int axis, void (FXSCuboidPPImpl::*slot)(int)) {
  // The edit is the validator's parent and deletes it. No bounds are set, so negative components
  // can be typed, and the C locale matches the one in which takeComponent parses the text.
  auto* validator = new QDoubleValidator(edit);
  validator->setLocale(QLocale::c());
  edit->setValidator(validator);
  const auto take = [this, axis, slot] { (this->*slot)(axis); };
  // Return is also reported as a loss of the focus: the second call finds the value taken.
  connect(edit, &FocusLineEdit::lostFocus, this, take);
  connect(edit, &QLineEdit::returnPressed, this, take);
}

void FXSCuboidPPImpl::connectCombo(FXDistCombo* combo, int axis, void (FXSCuboidPPImpl::*slot)(int)) {
  // QComboBox emits activated for a choice by the user, not when code moves the index, so a
  // refresh does not arrive here as an edit.
  connect(combo, qOverload<int>(&QComboBox::activated), this, [this, axis, slot] { (this->*slot)(axis); });
}

void FXSCuboidPPImpl::onObjectChanged() {
  BusyMark busy;
  for (int axis = 0; axis < 3; ++axis) {
    showComponent(kLocationRange, locRange_[axis], axis);
    showComponent(kVelocity, velocity_[axis], axis);
    showComponent(kVelocityRange, velRange_[axis], axis);
    locDist_[axis]->setSelection(source_.locationDist(unsigned(axis)));
    velDist_[axis]->setSelection(source_.velocityDist(unsigned(axis)));
  }
  chkWorldVelocity_->setChecked(source_.worldVelocity());
  chkAddEmitterVel_->setChecked(source_.addEmitterVelocity());
}

void FXSCuboidPPImpl::showComponent(const VectorField& field, FocusLineEdit* edit, int axis) {
  // setText causes neither a Return nor a loss of focus, so showing a value does not lead back
  // into takeComponent.
  edit->setText(numberText((source_.*field.get)()[axis]));
}

void FXSCuboidPPImpl::takeComponent(const VectorField& field, FocusLineEdit* edit, int axis) {
  BusyMark busy;
  // The validator tolerates an emptied field or a lone minus sign during typing, so the text may
  // still be no number when the focus leaves.
  bool isNumber = false;
  const float typed = QLocale::c().toFloat(edit->text().trimmed(), &isNumber);
  if (!isNumber) {
    // The stored value goes back first: the focus the message takes then finds nothing to take.
    showComponent(field, edit, axis);
    MsgJBadValue(this, QString::fromLatin1(field.name));
    return;
  }
  // Starts from the stored vector and not from the two neighbouring fields, so a half-typed text
  // there is not written along. With (1, 2, 3) stored, typing 5 for axis 1 writes (1, 5, 3).
  Maths::Vec3f vector = (source_.*field.get)();
  if (sameFloat(typed, vector[axis])) return;
  vector[axis] = typed;
  if (failed((source_.*field.set)(vector))) {
    // After a refusal the field is put back before the message opens, for the same reason as
    // above.
    showComponent(field, edit, axis);
    MsgJBadValue(this, QString::fromLatin1(field.name));
    return;
  }
  emit objectChanged(source_);
  // Without a JData tool the write and the signal still stand; just the recomputing of the boxes
  // is skipped.
  if (JData* tool = getJData()) tool->resetInstanceBoxes(source_);
}

void FXSCuboidPPImpl::onLocRangeChanged(int axis) { takeComponent(kLocationRange, locRange_[axis], axis); }
void FXSCuboidPPImpl::onVelChanged(int axis) { takeComponent(kVelocity, velocity_[axis], axis); }
void FXSCuboidPPImpl::onVelRangeChanged(int axis) { takeComponent(kVelocityRange, velRange_[axis], axis); }

void FXSCuboidPPImpl::onLocDistChanged(int axis) {
  const J::FxClass::distribution chosen = locDist_[axis]->selection();
  BusyMark busy;
  // Picking the entry that is already set activates the combo as well; this test keeps it from
  // being announced as a change.
  if (chosen == source_.locationDist(unsigned(axis))) return;
  source_.setLocationDist(unsigned(axis), chosen);
  emit objectChanged(source_);
}

void FXSCuboidPPImpl::onVelDistChanged(int axis) {
  const J::FxClass::distribution chosen = velDist_[axis]->selection();
  BusyMark busy;
  if (chosen == source_.velocityDist(unsigned(axis))) return;
  source_.setVelocityDist(unsigned(axis), chosen);
  emit objectChanged(source_);
}

void FXSCuboidPPImpl::onWorldVelocityToggled(bool on) {
  BusyMark busy;
  // Also reached when onObjectChanged sets the box; `on` then equals the stored flag and nothing
  // is written or emitted.
  if (on == source_.worldVelocity()) return;
  source_.setWorldVelocity(on);
  emit objectChanged(source_);
}

void FXSCuboidPPImpl::onAddEmitterVelToggled(bool on) {
  BusyMark busy;
  if (on == source_.addEmitterVelocity()) return;
  source_.setAddEmitterVelocity(on);
  emit objectChanged(source_);
}

}  // namespace JEditor
