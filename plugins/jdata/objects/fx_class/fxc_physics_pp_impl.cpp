/*
 * Edits an fx class's physical constants with sliders that write straight to the object. Each
 * slider's slot passes its value, the matching getter and setter and a display name to edit(),
 * which compares, writes, and then either announces the change or reports a refusal and puts the
 * slider back. onObjectChanged() fills the widgets from the object.
 */
#include "fx_class/fxc_physics_pp_impl.h"

#include "common/tolerance.h"
#include "fx_class/number_field.h"
#include "jejwidgets/busy_mark.h"
#include "jewidgets/msg_j_bad_value.h"

namespace JEditor {

namespace {

// The mass from 0.001, the other constants from 0, all up to a million on a scale of 10^-4 to 10^6 that
// starts at tens; the restitution from 0 to 1.
constexpr float kLeastMass = 0.001f;
constexpr float kMostConstant = 1000000.0f;
constexpr int kMinExponent = -4;
constexpr int kMaxExponent = 6;
constexpr int kFirstExponent = 1;
constexpr int kMaxRestitutionExponent = 1;

}  // namespace

// The sliders get their ranges before their signals are connected, so a value moved by setup()
// cannot reach the object through a slot.
FXCPhysicsPPImpl::FXCPhysicsPPImpl(const J::FxClass& fxClass, bool readOnly, QWidget* parent, const char* name,
                                   Qt::WindowFlags flags)
    : FXCPhysicsPP(parent, name, flags), fxClass_(fxClass) {
  fssMass_->setup(kLeastMass, kMostConstant, kMinExponent, kMaxExponent, kFirstExponent);
  fssRestitution_->setup(0.0f, 1.0f, kMinExponent, kMaxRestitutionExponent, kFirstExponent);
  fssResist1_->setup(0.0f, kMostConstant, kMinExponent, kMaxExponent, kFirstExponent);
  fssResist2_->setup(0.0f, kMostConstant, kMinExponent, kMaxExponent, kFirstExponent);
  fssSpring_->setup(0.0f, kMostConstant, kMinExponent, kMaxExponent, kFirstExponent);

  connect(fssMass_, &FloatScaledSlider::valueChanged, this, &FXCPhysicsPPImpl::onMassChanged);
  connect(fssRestitution_, &FloatScaledSlider::valueChanged, this, &FXCPhysicsPPImpl::onRestitutionChanged);
  connect(fssResist1_, &FloatScaledSlider::valueChanged, this, &FXCPhysicsPPImpl::onResist1Changed);
  connect(fssResist2_, &FloatScaledSlider::valueChanged, this, &FXCPhysicsPPImpl::onResist2Changed);
  connect(fssSpring_, &FloatScaledSlider::valueChanged, this, &FXCPhysicsPPImpl::onSpringChanged);
  connect(chkCollide_, &QCheckBox::toggled, this, &FXCPhysicsPPImpl::onCollideToggled);

  for (QWidget* editor : {fssMass_, fssResist1_, fssResist2_, fssSpring_}) editor->setEnabled(!readOnly);
  // Restitution is shown but not editable, and the collide row is hidden, whatever readOnly says.
  // onObjectChanged() still fills both.
  fssRestitution_->setEnabled(false);
  chkCollide_->setEnabled(false);
  chkCollide_->hide();
  lblCollide_->hide();
  onObjectChanged();
}

FXCPhysicsPPImpl::~FXCPhysicsPPImpl() = default;

void FXCPhysicsPPImpl::onObjectChanged() {
  BusyMark busy;
  fssMass_->setValue(fxClass_.mass());
  fssRestitution_->setValue(fxClass_.restitution());
  fssResist1_->setValue(fxClass_.resist1());
  fssResist2_->setValue(fxClass_.resist2());
  fssSpring_->setValue(fxClass_.springStiffness());
  chkCollide_->setChecked(fxClass_.collide());
}

// The setter's result is kept outside the inner block, so that the message and the signal come
// after the first busy mark has ended.
void FXCPhysicsPPImpl::edit(float value, Getter get, Setter set, FloatScaledSlider& slider, const char* itemName) {
  unsigned int result = 0;
  {
    BusyMark busy;
    if (sameFloat(value, (fxClass_.*get)())) return;
    result = (fxClass_.*set)(value);
  }
  // A refused value is not announced. If a mass of 10 is stored and 20 is refused, the message
  // names "Mass" and the slider goes back to 10; should that send valueChanged, edit() finds 10
  // equal to the stored mass and stops.
  if (refusedWrite(result)) {
    MsgJBadValue(this, QString::fromLatin1(itemName));
    BusyMark busy;
    slider.setValue((fxClass_.*get)());
    return;
  }
  emit objectChanged(fxClass_);
}

void FXCPhysicsPPImpl::onMassChanged(float value) {
  edit(value, &J::FxClass::mass, &J::FxClass::setMass, *fssMass_, "Mass");
}

void FXCPhysicsPPImpl::onRestitutionChanged(float value) {
  edit(value, &J::FxClass::restitution, &J::FxClass::setRestitution, *fssRestitution_, "Restitution");
}

void FXCPhysicsPPImpl::onResist1Changed(float value) {
  edit(value, &J::FxClass::resist1, &J::FxClass::setResist1, *fssResist1_, "Resistance Linear");
}

void FXCPhysicsPPImpl::onResist2Changed(float value) {
  edit(value, &J::FxClass::resist2, &J::FxClass::setResist2, *fssResist2_, "Resistance Quadratic");
}

void FXCPhysicsPPImpl::onSpringChanged(float value) {
  edit(value, &J::FxClass::springStiffness, &J::FxClass::setSpringStiffness, *fssSpring_, "Spring");
}

void FXCPhysicsPPImpl::onCollideToggled(bool on) {
  {
    BusyMark busy;
    // onObjectChanged() ticks the box without blocking its signal; the toggle it causes carries
    // the stored value and ends here.
    if (on == fxClass_.collide()) return;
    fxClass_.setCollide(on);
  }
  emit objectChanged(fxClass_);
}

}  // namespace JEditor
