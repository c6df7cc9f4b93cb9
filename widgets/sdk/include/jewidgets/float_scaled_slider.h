// The float editor of the property pages: the slider covers a range 10 to the power of a decimal exponent wide,
// centred on the value and clipped to hard limits; the buttons step the exponent; a typed value is committed on
// Return or when the edit loses the focus, and refused with a message when it is out of the limits or no
// number. Only the user's moves and commits emit valueChanged.
#pragma once

#include "jewidgets/scaled_slider.h"

class JEWIDGETS_API FloatScaledSlider : public ScaledSlider {
  Q_OBJECT

 public:
  explicit FloatScaledSlider(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});

  // Commits the text typed in the edit first, as Return would (which may emit valueChanged or show a message).
  float value() const;
  void setMin(float minimum);
  void setMax(float maximum);
  void setExponent(int exponent);
  void setMinExponent(int exponent);
  void setMaxExponent(int exponent);
  void setup(float minimum, float maximum, int minExponent, int maxExponent, int exponent);

  QObject* qObject() { return this; }

 public slots:
  // Clamped to the limits; emits nothing.
  void setValue(float value);

 signals:
  void valueChanged(float value);

 protected slots:
  void onClickScaleUp() override;
  void onClickScaleDn() override;
  void onSliderChanged(int position) override;
  void onEdtLostFocus() override;

 private:
  void refresh();
  void setButtonStates();
  void showValueText();
  // Refuses the typed text with a message and shows the value again.
  void refuse(const QString& text);
  int floatToSlider(float v) const;
  float sliderToFloat(int position) const;

  float minimum_ = -1000000.0f;
  float maximum_ = 1000000.0f;
  int exponent_ = 0;
  int maxExponent_ = 6;
  int minExponent_ = -4;
  float rangeLow_ = 0.0f;
  float rangeHigh_ = 0.0f;
  float value_ = 0.0f;
  // The edit's text as the widget last wrote it: the user has typed nothing while it is still there.
  QString shownText_;
  // Set while a commit runs, so that the focus its message takes does not commit the same text again.
  bool committing_ = false;
};
