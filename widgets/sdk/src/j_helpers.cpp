/*
 * Converts volumes between decibels and integer or fractional scales along an exponential curve,
 * formats them as text, and supplies the list of instance classes that a database search has to
 * cover.
 */
#include "jewidgets/j_helpers.h"

#include <cmath>

#include "jserver/camera.h"
#include "jserver/cluster_instance.h"
#include "jserver/fx_instance.h"
#include "jserver/kinds.h"
#include "jserver/portal.h"
#include "jserver/sound_instance.h"

namespace JEditor {

namespace {

constexpr float kSilence = -999.0f;
constexpr float kNearZero = 0.001f;

}  // namespace

// With min 0 and max 100, 0 dB gives 100 and -25 dB gives 100 * exp(-1), cut to 36. The range may
// be reversed, since the limits are sorted first.
int JHelpers::decibelsToInt(float dB, int min, int max) {
  const double value = min + double(max - min) * std::exp(0.04 * double(dB));
  const double low = std::fmin(min, max);
  const double high = std::fmax(min, max);
  // Written as a negated test so that NaN also ends up at the low limit.
  if (!(value >= low)) return int(low);
  if (value > high) return int(high);
  return int(value);
}

float JHelpers::intToDecibels(int value, int min, int max) {
  if (max == min) return kSilence;
  return fracToDecibels(float(value - min) / float(max - min));
}

// Inverts the curve of decibelsToInt, as 25 is 1 / 0.04: a fraction of 0.5 gives about -17.33.
// Fractions up to 0.001, and NaN, count as silence.
float JHelpers::fracToDecibels(float fraction) {
  if (!(fraction > kNearZero)) return kSilence;
  return std::fmax(25.0f * std::log(fraction), kSilence);
}

QString JHelpers::volumeText(float dB) {
  return QStringLiteral("%1 dB").arg(double(std::fmax(dB, kSilence)), 0, 'f', 2);
}

Utils::Vector<unsigned int> JHelpers::instanceClassTypes() {
  static const unsigned int types[] = {
      J::Instance::classType(),        J::FxInstance::classType(),    J::Camera::classType(),
      J::Microphone::classType(),      J::ClusterInstance::classType(), J::TransitionInstance::classType(),
      J::SoundInstance::classType(),   J::PortalInstance::classType()};
  Utils::Vector<unsigned int> list;
  for (unsigned int type : types) list.add(type);
  return list;
}

}  // namespace JEditor
