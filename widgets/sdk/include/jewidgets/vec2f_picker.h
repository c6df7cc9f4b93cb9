// The editor of a two-component float vector: one float slider per component in a titled group box. A move of
// a slider by more than 0.001 from the stored component changes it and emits valueChanged.
#pragma once

#include <QtWidgets/QWidget>

#include <memory>

#include "jewidgets/export.h"
#include "jewidgets/maths_metatypes.h"

class FloatScaledSlider;
class VectorPickerForm;

class JEWIDGETS_API Vec2fPicker : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString title READ title WRITE setTitle)

 public:
  explicit Vec2fPicker(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});
  ~Vec2fPicker() override;

  Maths::Vec2f value() const { return value_; }
  // Component 0 is x, any other y; each is passed to that component's slider.
  void setMax(int i, float maximum);
  void setMin(int i, float minimum);
  void setExponent(int i, int exponent);
  void setMaxExponent(int i, int exponent);
  void setMinExponent(int i, int exponent);
  QString title() const;
  void setTitle(const QString& title);
  QObject* qObject() { return this; }

 public slots:
  // Sets both sliders; emits unless both components were within 0.001 already.
  void setValue(const Maths::Vec2f& value);
  void setEnabled(bool enabled);

 signals:
  void valueChanged(const Maths::Vec2f& value);

 protected slots:
  void onXValueChanged(float v);
  void onYValueChanged(float v);

 private:
  FloatScaledSlider* fss(int i) const;
  void componentChanged(float& component, float v);

  std::unique_ptr<VectorPickerForm> form_;
  Maths::Vec2f value_{0.0f, 0.0f};
};
