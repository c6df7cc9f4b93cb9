// The editor of a three-component float vector: one float slider per component in a titled group box. A move
// of a slider by more than 0.001 from the stored component changes it and emits valueChanged.
#pragma once

#include <QtWidgets/QWidget>

#include <memory>

#include "jewidgets/export.h"
#include "jewidgets/maths_metatypes.h"

class FloatScaledSlider;
class VectorPickerForm;

class JEWIDGETS_API Vec3fPicker : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString title READ title WRITE setTitle)

 public:
  explicit Vec3fPicker(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});
  ~Vec3fPicker() override;

  Maths::Vec3f value() const { return value_; }
  // Each is passed to the slider of component i (0 x, 1 y, 2 z); other indexes change nothing.
  void setMax(int i, float maximum);
  void setMin(int i, float minimum);
  void setExponent(int i, int exponent);
  void setMaxExponent(int i, int exponent);
  void setMinExponent(int i, int exponent);
  // The three components' limits, in order x, y, z.
  void setMax(const Maths::Vec3f& maximum);
  void setMin(const Maths::Vec3f& minimum);
  QString title() const;
  void setTitle(const QString& title);
  QObject* qObject() { return this; }

 public slots:
  // Sets the sliders of the components that move by more than 0.001; emits when any does.
  void setValue(const Maths::Vec3f& value);
  void setEnabled(bool enabled);

 signals:
  void valueChanged(const Maths::Vec3f& value);

 protected slots:
  void onXValueChanged(float v);
  void onYValueChanged(float v);
  void onZValueChanged(float v);

 private:
  FloatScaledSlider* fss(int i) const;
  void componentChanged(float& component, float v);

  std::unique_ptr<VectorPickerForm> form_;
  Maths::Vec3f value_{0.0f, 0.0f, 0.0f};
};
