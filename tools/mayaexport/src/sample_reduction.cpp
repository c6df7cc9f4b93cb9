/*
 * Tells whether a sample can be rebuilt from two others by interpolating at its share of the time
 * between them. The thinning in reduceSamples asks this before it drops a sample.
 */
#include "sample_reduction.h"

#include <math.h>

namespace {

// Samples at 0, 1 and 4 seconds give the middle one a share of 0.25. The first and last times must
// differ, since their distance is the divisor.
float share(const std::vector<MTime>& times, size_t first, size_t middle, size_t last) {
  const double before = times[first].as(MTime::kSeconds);
  return static_cast<float>((times[middle].as(MTime::kSeconds) - before) / (times[last].as(MTime::kSeconds) - before));
}

}  // namespace

bool reproduced(const std::vector<MTime>& times, const std::vector<Maths::Vec3<float>>& values, size_t first,
                size_t middle, size_t last, float tolerance) {
  const Maths::Vec3<float> between = values[first] + (values[last] - values[first]) * share(times, first, middle, last);
  const Maths::Vec3<float>& sample = values[middle];
  return fabsf(between.x - sample.x) <= tolerance && fabsf(between.y - sample.y) <= tolerance &&
         fabsf(between.z - sample.z) <= tolerance;
}

bool reproduced(const std::vector<MTime>& times, const std::vector<Maths::Quat4f>& values, size_t first,
                size_t middle, size_t last, float tolerance) {
  const float at = share(times, first, middle, last);
  return Maths::interpolate(at, values[first], values[last]).equal(values[middle], tolerance);
}
