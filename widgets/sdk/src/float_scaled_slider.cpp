/*
 * Holds a value and a window of width 10^exponent centred on it, cut to the limits, over which
 * slider positions 0 to 100 are spread evenly. Typed values, setters and the scale buttons go
 * through refresh(), which centres the window anew; a drag only moves the value inside it. Drags
 * and accepted typed values emit valueChanged, while the setters are silent.
 */
#include "jewidgets/float_scaled_slider.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>

#include <cmath>

#include "jemanager/prompter.h"
#include "jewidgets/focus_line_edit.h"

namespace {

// Bounds for the exponent limits, so windows span from 0.0001 to 1000000 before they are cut to
// the limits.
const int kHighestMaxExponent = 6;
const int kLowestMinExponent = -4;

// Half of 10^exponent, the power taken by repeated multiplication in extended precision.
long double halfRange(int exponent) {
  long double power = 1.0L;
  for (int step = 0; step < std::abs(exponent); ++step) power *= 10.0L;
  // For -2 the loop gives 100, this 0.01, and the result is 0.005.
  if (exponent < 0) power = 1.0L / power;
  return power * 0.5L;
}

QString numberText(float v) { return QString::number(v, 'g', 6); }

}  // namespace

FloatScaledSlider::FloatScaledSlider(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : ScaledSlider(parent, name, flags) {
  refresh();
  setButtonStates();
}

// Value 3 with exponent 1 gives the window -2 to 8; a minimum of 0 cuts it to 0 to 8, and the
// slider goes to 37 (37.5 truncated).
void FloatScaledSlider::refresh() {
  const long double half = halfRange(exponent_);
  rangeLow_ = static_cast<float>(value_ - half);
  rangeHigh_ = static_cast<float>(value_ + half);
  if (rangeLow_ < minimum_) rangeLow_ = minimum_;
  if (rangeHigh_ > maximum_) rangeHigh_ = maximum_;
  lblMin_->setText(numberText(rangeLow_));
  lblMax_->setText(numberText(rangeHigh_));
  // Without the flag the slider's own signal would replace the value by that of the truncated
  // position, 2.96 instead of 3.
  setting(true);
  slider_->setValue(floatToSlider(value_));
  setting(false);
  showValueText();
}

void FloatScaledSlider::setButtonStates() {
  btnScaleDn_->setEnabled(exponent_ != minExponent_);
  btnScaleUp_->setEnabled(exponent_ != maxExponent_);
}

void FloatScaledSlider::showValueText() {
  // The text has six significant digits, so it may differ from the value; onEdtLostFocus compares
  // texts to tell whether the user typed something.
  shownText_ = numberText(value_);
  edtValue_->setText(shownText_);
}

int FloatScaledSlider::floatToSlider(float v) const {
  // An empty range (equal limits, or a value so large that half the range is lost in it) has one position.
  if (!(rangeHigh_ > rangeLow_)) return 0;
  const float position = (v - rangeLow_) / (rangeHigh_ - rangeLow_) * 100.0f;
  // The negated test also sends a NaN position to 0, before the cast to int.
  if (!(position > 0.0f)) return 0;
  return position < 100.0f ? static_cast<int>(position) : 100;
}

float FloatScaledSlider::sliderToFloat(int position) const {
  return rangeLow_ + (rangeHigh_ - rangeLow_) * (position * 0.01f);
}

// The window stays put during a drag, so each position keeps its value: in -2 to 8, position 25 is
// 0.5.
void FloatScaledSlider::onSliderChanged(int position) {
  if (setting()) return;
  value_ = sliderToFloat(position);
  showValueText();
  emit valueChanged(value_);
}

void FloatScaledSlider::onClickScaleUp() {
  if (exponent_ < maxExponent_) {
    ++exponent_;
    refresh();
  }
  setButtonStates();
}

void FloatScaledSlider::onClickScaleDn() {
  if (exponent_ > minExponent_) {
    --exponent_;
    refresh();
  }
  setButtonStates();
}

void FloatScaledSlider::onEdtLostFocus() {
  const QString text = edtValue_->text();
  // An untouched edit must not commit, as its rounded text would overwrite the exact value. The
  // flag stops a second entry when the message box takes the focus or a valueChanged handler calls
  // value().
  if (committing_ || text == shownText_) return;
  committing_ = true;
  bool isNumber = false;
  const float v = text.toFloat(&isNumber);
  if (!isNumber || std::isnan(v)) {
    refuse(QStringLiteral("Entered value %1 is not a number").arg(text));
  } else if (v == value_) {
    // The same number written differently, such as 1.50 for 1.5, keeps the user's text and emits
    // nothing.
    shownText_ = text;
  } else if (v > maximum_) {
    refuse(QStringLiteral("Entered value %1 is bigger than max value %2").arg(v, 0, 'g', -1).arg(maximum_, 0, 'g', -1));
  } else if (v < minimum_) {
    refuse(QStringLiteral("Entered value %1 is smaller than min value %2").arg(v, 0, 'g', -1).arg(minimum_, 0, 'g', -1));
  } else {
    value_ = v;
    refresh();
    emit valueChanged(value_);
  }
  committing_ = false;
}

void FloatScaledSlider::refuse(const QString& text) {
  JEditor::Prompter::information(this, QStringLiteral("Can't set value"), text);
  showValueText();
}

// Commits pending text first, so a read can emit valueChanged or show the refusal message.
float FloatScaledSlider::value() const {
  // Widgets are never const objects: the commit changes the one the caller holds.
  const_cast<FloatScaledSlider*>(this)->onEdtLostFocus();
  return value_;
}

void FloatScaledSlider::setValue(float v) {
  value_ = v < minimum_ ? minimum_ : v > maximum_ ? maximum_ : v;
  refresh();
}

// A value outside the new limit is moved onto it without a signal; setMax does the same.
void FloatScaledSlider::setMin(float minimum) {
  minimum_ = minimum;
  if (value_ < minimum) value_ = minimum;
  refresh();
}

void FloatScaledSlider::setMax(float maximum) {
  maximum_ = maximum;
  if (value_ > maximum) value_ = maximum;
  refresh();
}

void FloatScaledSlider::setExponent(int exponent) {
  exponent_ = exponent > maxExponent_ ? maxExponent_ : exponent < minExponent_ ? minExponent_ : exponent;
  refresh();
  setButtonStates();
}

// Limits above 6 are ignored. The current exponent is not adjusted to the new limit.
void FloatScaledSlider::setMaxExponent(int exponent) {
  if (exponent > kHighestMaxExponent) return;
  maxExponent_ = exponent;
  setButtonStates();
}

void FloatScaledSlider::setMinExponent(int exponent) {
  if (exponent < kLowestMinExponent) return;
  minExponent_ = exponent;
  setButtonStates();
}

// The exponent comes last because setExponent clamps it to the limits in force: 5 with limits -2
// and 3 becomes 3.
void FloatScaledSlider::setup(float minimum, float maximum, int minExponent, int maxExponent, int exponent) {
  setMin(minimum);
  setMax(maximum);
  setMinExponent(minExponent);
  setMaxExponent(maxExponent);
  setExponent(exponent);
}
