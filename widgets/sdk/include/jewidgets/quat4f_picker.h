// The editor of a quaternion, component by component: one float slider each for x, y, z and w in a titled
// group box, starting at the identity (0, 0, 0, 1). Nothing normalises the value.
#pragma once

#include <QtWidgets/QWidget>

#include <memory>

#include "jewidgets/export.h"
#include "jewidgets/maths_metatypes.h"

class FloatScaledSlider;
class VectorPickerForm;

class JEWIDGETS_API Quat4fPicker : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString title READ title WRITE setTitle)

 public:
  explicit Quat4fPicker(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});
  ~Quat4fPicker() override;

  Maths::Quat4f value() const { return value_; }
  // Each is passed to the slider of component i (0 x, 1 y, 2 z, 3 w); other indexes change nothing.
  void setMax(int i, float maximum);
  void setMin(int i, float minimum);
  void setExponent(int i, int exponent);
  void setMaxExponent(int i, int exponent);
  void setMinExponent(int i, int exponent);
  QString title() const;
  void setTitle(const QString& title);
  QObject* qObject() { return this; }

 public slots:
  // Sets the four sliders; emits unless the old value is the same rotation within 0.001.
  void setValue(const Maths::Quat4f& value);
  void setEnabled(bool enabled);

 signals:
  void valueChanged(const Maths::Quat4f& value);

 protected slots:
  void onXValueChanged(float v);
  void onYValueChanged(float v);
  void onZValueChanged(float v);
  void onWValueChanged(float v);

 private:
  FloatScaledSlider* fss(int i) const;
  void componentChanged(float& component, float v);

  std::unique_ptr<VectorPickerForm> form_;
  Maths::Quat4f value_{0.0f, 0.0f, 0.0f, 1.0f};
};
