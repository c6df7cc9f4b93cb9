/*
 * Edits a two-component vector with one slider per component. value_ holds the current vector:
 * slider signals update it through componentChanged(), and setValue() updates both it and the
 * sliders. Changes of no more than 0.001 are not signalled.
 */
#include "jewidgets/vec2f_picker.h"

#include <QtWidgets/QGroupBox>

#include "jewidgets/float_scaled_slider.h"
#include "vector_picker_form.h"

Vec2fPicker::Vec2fPicker(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QWidget(parent, flags), form_(std::make_unique<VectorPickerForm>(this, name, "Vec2fPicker", QSize(275, 88), 2)) {
  // The sliders get their starting values before they are connected, so construction emits
  // nothing.
  fss(0)->setValue(value_.x);
  fss(1)->setValue(value_.y);
  connect(fss(0), &FloatScaledSlider::valueChanged, this, &Vec2fPicker::onXValueChanged);
  connect(fss(1), &FloatScaledSlider::valueChanged, this, &Vec2fPicker::onYValueChanged);
}

Vec2fPicker::~Vec2fPicker() = default;

// Any index other than 0 means y, so the form is never asked for a slider it lacks.
FloatScaledSlider* Vec2fPicker::fss(int i) const { return form_->slider(i != 0 ? 1 : 0); }

void Vec2fPicker::setMax(int i, float maximum) { form_->setMax(i != 0 ? 1 : 0, maximum); }
void Vec2fPicker::setMin(int i, float minimum) { form_->setMin(i != 0 ? 1 : 0, minimum); }
void Vec2fPicker::setExponent(int i, int exponent) { form_->setExponent(i != 0 ? 1 : 0, exponent); }
void Vec2fPicker::setMaxExponent(int i, int exponent) { form_->setMaxExponent(i != 0 ? 1 : 0, exponent); }
void Vec2fPicker::setMinExponent(int i, int exponent) { form_->setMinExponent(i != 0 ? 1 : 0, exponent); }
QString Vec2fPicker::title() const { return form_->groupBox()->title(); }
void Vec2fPicker::setTitle(const QString& title) { form_->groupBox()->setTitle(title); }
void Vec2fPicker::setEnabled(bool enabled) { form_->setEnabled(enabled); }

void Vec2fPicker::componentChanged(float& component, float v) {
  if (!VectorPickerForm::moves(component, v)) return;
  component = v;
  emit valueChanged(value_);
}

void Vec2fPicker::onXValueChanged(float v) { componentChanged(value_.x, v); }
void Vec2fPicker::onYValueChanged(float v) { componentChanged(value_.y, v); }

void Vec2fPicker::setValue(const Maths::Vec2f& value) {
  // Must be worked out before value_ is overwritten. Storing the value before setting the sliders
  // keeps their signals quiet: going from (1, 2) to (3, 4), a slider reporting 3 finds 3 already
  // in value_.x, and valueChanged goes out once, at the end.
  const bool moved = VectorPickerForm::moves(value_.x, value.x) || VectorPickerForm::moves(value_.y, value.y);
  value_ = value;
  fss(0)->setValue(value.x);
  fss(1)->setValue(value.y);
  if (moved) emit valueChanged(value_);
}
