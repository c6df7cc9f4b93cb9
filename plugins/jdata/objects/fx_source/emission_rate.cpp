/*
 * Gives a slider its limits and starting exponent, leaving value and connections to the caller.
 */
#include "fx_source/emission_rate.h"

#include "jewidgets/float_scaled_slider.h"

namespace JEditor {

void setUpEmissionRateSlider(FloatScaledSlider& slider) {
  slider.setMax(5000.0f);
  slider.setMin(0.0f);
  slider.setExponent(2);
  slider.setMaxExponent(5);
  slider.setMinExponent(-6);
}

}  // namespace JEditor
