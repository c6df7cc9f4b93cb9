/*
 * Edits a three-component vector with one slider per component, keeping the current vector in
 * value_. Slider signals enter through the three slots and componentChanged(), while setValue()
 * pushes a whole vector out to the sliders. Both use the form's tolerance of 0.001 to decide
 * whether a component has changed.
 */
#include "jewidgets/vec3f_picker.h"

#include <QtWidgets/QGroupBox>

#include "jewidgets/float_scaled_slider.h"
#include "vector_picker_form.h"

Vec3fPicker::Vec3fPicker(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QWidget(parent, flags), form_(std::make_unique<VectorPickerForm>(this, name, "Vec3fPicker", QSize(275, 120), 3)) {
  fss(0)->setValue(value_.x);
  fss(1)->setValue(value_.y);
  fss(2)->setValue(value_.z);
  connect(fss(0), &FloatScaledSlider::valueChanged, this, &Vec3fPicker::onXValueChanged);
  connect(fss(1), &FloatScaledSlider::valueChanged, this, &Vec3fPicker::onYValueChanged);
  connect(fss(2), &FloatScaledSlider::valueChanged, this, &Vec3fPicker::onZValueChanged);
}

Vec3fPicker::~Vec3fPicker() = default;

// The index is passed on as it is, so anything outside 0 to 2 gives null; the setters below then
// do nothing.
FloatScaledSlider* Vec3fPicker::fss(int i) const { return form_->slider(i); }

void Vec3fPicker::setMax(int i, float maximum) { form_->setMax(i, maximum); }
void Vec3fPicker::setMin(int i, float minimum) { form_->setMin(i, minimum); }
void Vec3fPicker::setExponent(int i, int exponent) { form_->setExponent(i, exponent); }
void Vec3fPicker::setMaxExponent(int i, int exponent) { form_->setMaxExponent(i, exponent); }
void Vec3fPicker::setMinExponent(int i, int exponent) { form_->setMinExponent(i, exponent); }
QString Vec3fPicker::title() const { return form_->groupBox()->title(); }
void Vec3fPicker::setTitle(const QString& title) { form_->groupBox()->setTitle(title); }
void Vec3fPicker::setEnabled(bool enabled) { form_->setEnabled(enabled); }

// component refers into value_, so the assignment has already changed the vector that is emitted.
void Vec3fPicker::componentChanged(float& component, float v) {
  if (!VectorPickerForm::moves(component, v)) return;
  component = v;
  emit valueChanged(value_);
}

void Vec3fPicker::setMax(const Maths::Vec3f& maximum) {
  for (int i = 0; i < 3; ++i) setMax(i, maximum[i]);
}

void Vec3fPicker::setMin(const Maths::Vec3f& minimum) {
  for (int i = 0; i < 3; ++i) setMin(i, minimum[i]);
}

void Vec3fPicker::onXValueChanged(float v) { componentChanged(value_.x, v); }
void Vec3fPicker::onYValueChanged(float v) { componentChanged(value_.y, v); }
void Vec3fPicker::onZValueChanged(float v) { componentChanged(value_.z, v); }

void Vec3fPicker::setValue(const Maths::Vec3f& value) {
  bool moved = false;
  for (int i = 0; i < 3; ++i) {
    // The comparison needs the old component, which is why value_ is stored only after the loop. A
    // slider whose component barely moves is left alone, yet the exact number is kept: 1.0 to
    // 1.0005 changes value_ but neither the slider nor, on its own, a signal.
    if (!VectorPickerForm::moves(value_[i], value[i])) continue;
    fss(i)->setValue(value[i]);
    moved = true;
  }
  value_ = value;
  if (moved) emit valueChanged(value_);
}
