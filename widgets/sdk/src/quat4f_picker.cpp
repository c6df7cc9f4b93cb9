/*
 * Edits a quaternion through four scaled sliders, one for each component. value_ holds the current
 * quaternion: a slider move updates one component and emits the whole value, while setValue stores
 * a new quaternion and pushes it out to the sliders.
 */
#include "jewidgets/quat4f_picker.h"

#include <QtWidgets/QGroupBox>

#include "jewidgets/float_scaled_slider.h"
#include "vector_picker_form.h"

Quat4fPicker::Quat4fPicker(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QWidget(parent, flags), form_(std::make_unique<VectorPickerForm>(this, name, "Quat4fPicker", QSize(275, 152), 4)) {
  // The sliders get their start values before they are connected, so construction does not run the
  // change handlers.
  fss(0)->setValue(value_.x);
  fss(1)->setValue(value_.y);
  fss(2)->setValue(value_.z);
  fss(3)->setValue(value_.w);
  connect(fss(0), &FloatScaledSlider::valueChanged, this, &Quat4fPicker::onXValueChanged);
  connect(fss(1), &FloatScaledSlider::valueChanged, this, &Quat4fPicker::onYValueChanged);
  connect(fss(2), &FloatScaledSlider::valueChanged, this, &Quat4fPicker::onZValueChanged);
  connect(fss(3), &FloatScaledSlider::valueChanged, this, &Quat4fPicker::onWValueChanged);
}

Quat4fPicker::~Quat4fPicker() = default;

// Indices 0 to 3 stand for x, y, z and w, here and in the setters below.
FloatScaledSlider* Quat4fPicker::fss(int i) const { return form_->slider(i); }

void Quat4fPicker::setMax(int i, float maximum) { form_->setMax(i, maximum); }
void Quat4fPicker::setMin(int i, float minimum) { form_->setMin(i, minimum); }
void Quat4fPicker::setExponent(int i, int exponent) { form_->setExponent(i, exponent); }
void Quat4fPicker::setMaxExponent(int i, int exponent) { form_->setMaxExponent(i, exponent); }
void Quat4fPicker::setMinExponent(int i, int exponent) { form_->setMinExponent(i, exponent); }
QString Quat4fPicker::title() const { return form_->groupBox()->title(); }
void Quat4fPicker::setTitle(const QString& title) { form_->groupBox()->setTitle(title); }
void Quat4fPicker::setEnabled(bool enabled) { form_->setEnabled(enabled); }

// component refers to a member of value_, so the signal carries the quaternion with the change
// already in it. A value that moves() turns down is neither stored nor announced.
void Quat4fPicker::componentChanged(float& component, float v) {
  if (!VectorPickerForm::moves(component, v)) return;
  component = v;
  emit valueChanged(value_);
}

void Quat4fPicker::onXValueChanged(float v) { componentChanged(value_.x, v); }
void Quat4fPicker::onYValueChanged(float v) { componentChanged(value_.y, v); }
void Quat4fPicker::onZValueChanged(float v) { componentChanged(value_.z, v); }
void Quat4fPicker::onWValueChanged(float v) { componentChanged(value_.w, v); }

void Quat4fPicker::setValue(const Maths::Quat4f& value) {
  // Compared before value_ is overwritten. A difference within the 0.001 tolerance is still stored
  // and shown, but not announced from here.
  const bool same = value_.equal(value, 0.001f);
  // Stored before the sliders are set, so that the handlers they trigger compare against the new
  // components and not the old ones.
  value_ = value;
  fss(0)->setValue(value.x);
  fss(1)->setValue(value.y);
  fss(2)->setValue(value.z);
  fss(3)->setValue(value.w);
  if (!same) emit valueChanged(value_);
}
