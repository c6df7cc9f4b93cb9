/*
 * Builds the four-slider form on a picker and cuts it down to the number of components wanted.
 * Afterwards slider() is the one way to a component, and its range check protects the
 * per-component setters.
 */
#include "vector_picker_form.h"

#include <cmath>

#include "ui_vector_picker.h"

namespace {

const float kTolerance = 0.001f;

}  // namespace

VectorPickerForm::VectorPickerForm(QWidget* picker, const char* name, const char* kind, QSize size, int components)
    : form_(std::make_unique<Ui::VectorPicker>()), components_(components) {
  // The widgets become children of the picker, which deletes them; form_ owns only the structure
  // of pointers.
  form_->setupUi(picker);
  const QString kindName = QString::fromUtf8(kind);
  picker->setObjectName(name ? QString::fromUtf8(name) : kindName);
  picker->setWindowTitle(kindName);
  form_->VectorPickerLayout->setObjectName(kindName + QStringLiteral("Layout"));
  form_->gbPickerLayout->setAlignment(form_->layoutSliders, Qt::AlignTop);
  FloatScaledSlider* const sliders[] = {form_->fssX_, form_->fssY_, form_->fssZ_, form_->fssW_};
  // With two components this deletes the z and w sliders, and Qt takes them out of the layout.
  // components must lie between 0 and 4.
  for (int surplus = components; surplus < 4; ++surplus) delete sliders[surplus];
  picker->resize(size);
}

VectorPickerForm::~VectorPickerForm() = default;

FloatScaledSlider* VectorPickerForm::slider(int i) const {
  FloatScaledSlider* const sliders[] = {form_->fssX_, form_->fssY_, form_->fssZ_, form_->fssW_};
  // form_ still holds the addresses of the deleted sliders, so the test against components_ must
  // come before any use.
  return i >= 0 && i < components_ ? sliders[i] : nullptr;
}

QGroupBox* VectorPickerForm::groupBox() const { return form_->gbPicker_; }

void VectorPickerForm::setEnabled(bool enabled) {
  for (int i = 0; i < components_; ++i) slider(i)->setEnabled(enabled);
}

void VectorPickerForm::setMax(int i, float maximum) {
  if (FloatScaledSlider* s = slider(i)) s->setMax(maximum);
}

void VectorPickerForm::setMin(int i, float minimum) {
  if (FloatScaledSlider* s = slider(i)) s->setMin(minimum);
}

void VectorPickerForm::setExponent(int i, int exponent) {
  if (FloatScaledSlider* s = slider(i)) s->setExponent(exponent);
}

void VectorPickerForm::setMaxExponent(int i, int exponent) {
  if (FloatScaledSlider* s = slider(i)) s->setMaxExponent(exponent);
}

void VectorPickerForm::setMinExponent(int i, int exponent) {
  if (FloatScaledSlider* s = slider(i)) s->setMinExponent(exponent);
}

// The limit itself is not a move: a difference of 0.0005 is ignored and 0.002 counts. A NaN also
// compares as no move.
bool VectorPickerForm::moves(float stored, float v) { return std::fabs(v - stored) > kTolerance; }
