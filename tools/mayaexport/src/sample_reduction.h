// The reduction of a transform's raw samples: a sample goes when linear interpolation between its neighbours,
// at its share of their time apart, reproduces it within the tolerance; positions and scales component by
// component, rotations by the quaternions' interpolation and equality. The first and last samples stay.
#pragma once

#include <stddef.h>

#include <vector>

#include "hostcommon/one_pass_thinning.h"
#include "jmaths/quat4f.h"
#include "jmaths/vec.h"
#include "mayaapi/MTime.h"

bool reproduced(const std::vector<MTime>& times, const std::vector<Maths::Vec3<float>>& values, size_t first,
                size_t middle, size_t last, float tolerance);
bool reproduced(const std::vector<MTime>& times, const std::vector<Maths::Quat4f>& values, size_t first,
                size_t middle, size_t last, float tolerance);

// Each sample tested once, against the last one kept and the one after it: linear in the samples, with the
// result of removing each reproduced sample in turn and testing its place again.
template <class Value>
void reduceSamples(std::vector<MTime>& times, std::vector<Value>& values, float tolerance) {
  const size_t kept = HostCommon::thinInOnePass(
      times.size(),
      [&](size_t first, size_t middle, size_t last) { return reproduced(times, values, first, middle, last, tolerance); },
      [&](size_t from, size_t to) {
        times[to] = times[from];
        values[to] = values[from];
      });
  times.resize(kept);
  values.resize(kept);
}
