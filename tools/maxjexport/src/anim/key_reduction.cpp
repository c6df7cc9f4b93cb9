/*
 * Tests whether a middle key can be dropped, by interpolating the outer two keys at the middle
 * key's share of their time and comparing the result with its value.
 */
#include "anim/key_reduction.h"

#include <math.h>

bool sameWithin(const Maths::Vec3<float>& a, const Maths::Vec3<float>& b, float tolerance) {
  return fabsf(a.x - b.x) <= tolerance && fabsf(a.y - b.y) <= tolerance && fabsf(a.z - b.z) <= tolerance;
}

// The outer keys must differ in time, since middleShare divides by their distance. With ticks 0,
// 160 and 640 the share is 0.25, so x going from 0 to 8 gives 2, and a middle x of 2.05 passes at
// tolerance 0.1.
bool reproduced(const PositionKey& first, const PositionKey& middle, const PositionKey& last, float tolerance) {
  const float share = middleShare(first.ticks, middle.ticks, last.ticks);
  const Maths::Vec3<float>& a = first.value;
  const Maths::Vec3<float>& b = last.value;
  const Maths::Vec3<float> between(a.x + (b.x - a.x) * share, a.y + (b.y - a.y) * share, a.z + (b.z - a.z) * share);
  return sameWithin(between, middle.value, tolerance);
}

bool reproduced(const RotationKey& first, const RotationKey& middle, const RotationKey& last, float tolerance) {
  const float share = middleShare(first.ticks, middle.ticks, last.ticks);
  return Maths::interpolate(share, first.value, last.value).equal(middle.value, tolerance);
}
