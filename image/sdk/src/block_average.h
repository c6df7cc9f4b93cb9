// The colour of a two-by-two block: each channel, alpha included, is the sum of the four pixels' channels
// shifted right by 2 (truncating).
#pragma once

#include <cstdint>

#include "jmaths/color.h"

namespace Image {

inline Maths::Color4b averageOfFour(const Maths::Color4b& a, const Maths::Color4b& b, const Maths::Color4b& c,
                                    const Maths::Color4b& d) {
  // Two channels in each 16-bit lane: four bytes sum to at most 1020, which stays inside its lane.
  constexpr uint32_t kLanes = 0x00FF00FFu;
  const uint32_t redBlue = (a.value() & kLanes) + (b.value() & kLanes) + (c.value() & kLanes) + (d.value() & kLanes);
  const uint32_t alphaGreen = ((a.value() >> 8) & kLanes) + ((b.value() >> 8) & kLanes) +
                              ((c.value() >> 8) & kLanes) + ((d.value() >> 8) & kLanes);
  return Maths::Color4b(((redBlue >> 2) & kLanes) | (((alphaGreen >> 2) & kLanes) << 8));
}

}  // namespace Image
