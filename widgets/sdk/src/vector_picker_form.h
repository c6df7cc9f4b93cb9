// The form the vector pickers share: a titled group box holding one float slider per component, from the top
// in component order, on a picker that takes no focus of its own.
#pragma once

#include <QtCore/QSize>

#include <memory>

class FloatScaledSlider;
class QGroupBox;
class QWidget;

namespace Ui {
class VectorPicker;
}

class VectorPickerForm {
 public:
  // Builds the form on the picker with the components' sliders; `kind` names the picker, its caption and its
  // layout ("Vec3fPicker", "Vec3fPickerLayout"), and the picker when `name` is null.
  VectorPickerForm(QWidget* picker, const char* name, const char* kind, QSize size, int components);
  ~VectorPickerForm();

  // The slider of component i, or null beyond the last.
  FloatScaledSlider* slider(int i) const;
  QGroupBox* groupBox() const;
  void setEnabled(bool enabled);
  // Passed to the slider of component i; nothing beyond the last component.
  void setMax(int i, float maximum);
  void setMin(int i, float minimum);
  void setExponent(int i, int exponent);
  void setMaxExponent(int i, int exponent);
  void setMinExponent(int i, int exponent);
  // A move of a component's slider by more than 0.001 from the stored value.
  static bool moves(float stored, float v);

 private:
  std::unique_ptr<Ui::VectorPicker> form_;
  int components_;
};
