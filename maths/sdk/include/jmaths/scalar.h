// Scalar helpers of the maths library: single-precision functions, tolerant comparisons decided by the sign
// bit of a difference, fixed-point conversions through a magic double, and branch-free minimum and maximum.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "jmaths/export.h"

namespace Maths {

inline uint32_t floatBits(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

inline float floatFromBits(uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// The sign bit of a float as 0 or 1, and as a mask of 0 or all ones.
inline uint32_t signBit(float value) { return floatBits(value) >> 31; }
inline uint32_t signMask(float value) { return 0u - signBit(value); }

// Comparison by difference: a is not below b when the sign bit of the single-precision a - b is clear
// (a difference of -0.0 counts as negative).
inline bool notBelow(float a, float b) { return signBit(a - b) == 0; }

// Exact equality by the bit pattern of the difference: a - b must be +0.0.
inline bool differenceIsZero(float a, float b) { return floatBits(a - b) == 0; }

// In-place minimum and maximum chosen by the sign bit of the difference, without branches.
inline void setMin(float& value, float candidate) {
  const uint32_t take = signMask(candidate - value);
  value = floatFromBits((floatBits(value) & ~take) | (floatBits(candidate) & take));
}
inline void setMax(float& value, float candidate) {
  const uint32_t take = signMask(value - candidate);
  value = floatFromBits((floatBits(value) & ~take) | (floatBits(candidate) & take));
}

inline float acosf(float x) { return ::acosf(x); }
inline float cosf(float x) { return ::cosf(x); }
inline float sinf(float x) { return ::sinf(x); }
inline float sqrtf(float x) { return ::sqrtf(x); }
inline float fabsf(float x) { return ::fabsf(x); }
inline float atan2f(float y, float x) { return ::atan2f(y, x); }
// Returns the fraction of x and stores its whole part.
inline float modff(float x, float* whole) { return ::modff(x, whole); }
// Returns the sine of the angle and stores its cosine.
inline float sinCosf(float angle, float& cosine) {
  cosine = ::cosf(angle);
  return ::sinf(angle);
}

// 1 / sqrt(x), exactly; 0 gives 0 so that normalising a zero vector gives a zero vector.
inline double invSqrt(double x) { return x == 0.0 ? 0.0 : 1.0 / std::sqrt(x); }
inline float invSqrtf(float x) { return x == 0.0f ? 0.0f : 1.0f / ::sqrtf(x); }

// An approximate 1 / sqrt(x) from the batch maths manager chosen for this processor.
JMATHS_API float fastInvSqrtf(float x);

// |a - b| <= tolerance.
inline bool withinTolerance(float a, float b, float tolerance) {
  return notBelow(tolerance - ::fabsf(a - b), 0.0f);
}
// a is smaller than b by at least the tolerance.
inline bool lessByTolerance(float a, float b, float tolerance) { return notBelow(b - a - tolerance, 0.0f); }
// 0 when within tolerance, -1 when a is smaller by at least the tolerance, else 1.
inline int compareWithTolerance(float a, float b, float tolerance) {
  if (withinTolerance(a, b, tolerance)) return 0;
  return lessByTolerance(a, b, tolerance) ? -1 : 1;
}

// The double 2^(52 - fractionBits) + 2^32: added to a value, its low 32 bits hold the value in fixed point.
inline uint64_t fixedMagicBits(int fractionBits) {
  return (static_cast<uint64_t>(1075 - fractionBits) << 52) | (uint64_t{1} << (32 + fractionBits));
}

// x * 2^fractionBits rounded to nearest (ties to even) as a two's complement integer;
// valid for |x| < 2^(31 - fractionBits).
inline int32_t floatToFixed(float x, int fractionBits) {
  const uint64_t magicBits = fixedMagicBits(fractionBits);
  double magic;
  std::memcpy(&magic, &magicBits, sizeof magic);
  const double sum = static_cast<double>(x) + magic;
  uint64_t bits;
  std::memcpy(&bits, &sum, sizeof bits);
  return static_cast<int32_t>(static_cast<uint32_t>(bits));
}

// n / 2^fractionBits.
inline float fixedToFloat(uint32_t n, int fractionBits) {
  const uint64_t magicBits = fixedMagicBits(fractionBits);
  const uint64_t valueBits = magicBits | n;
  double magic;
  double value;
  std::memcpy(&magic, &magicBits, sizeof magic);
  std::memcpy(&value, &valueBits, sizeof value);
  return static_cast<float>(value - magic);
}

}  // namespace Maths
