// The emission rate's slider, the same on an fx source's page and on an fx instance's: particles per second
// from none to 5000, on a scale of 10^-6 to 10^5 that starts at hundreds.
#pragma once

class FloatScaledSlider;

namespace JEditor {

void setUpEmissionRateSlider(FloatScaledSlider& slider);

}  // namespace JEditor
