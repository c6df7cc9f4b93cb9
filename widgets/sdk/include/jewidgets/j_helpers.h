// Shared engine helpers of the plug-ins: audio levels in decibels against slider positions and fractions,
// the text of a level, and the engine class types that count as instances. -999 dB stands for silence.
#pragma once

#include <QtCore/QString>

#include "jewidgets/export.h"
#include "jutils/vector.h"

namespace JEditor {

struct JEWIDGETS_API JHelpers {
  JHelpers& operator=(const JHelpers&) = default;

  // min + (max - min) e^(0.04 dB), truncated, kept within [min, max].
  static int decibelsToInt(float dB, int min, int max);
  // The level of the slider position; silence for an empty range.
  static float intToDecibels(int value, int min, int max);
  // 25 ln(fraction), not below -999; silence for a fraction near 0 or below it.
  static float fracToDecibels(float fraction);
  // "-6.00 dB"; levels below silence show as silence.
  static QString volumeText(float dB);
  static Utils::Vector<unsigned int> instanceClassTypes();
};

}  // namespace JEditor
