// The keys of sampled animation tracks and their thinning: a key goes when interpolating its neighbours
// reproduces it within a tolerance, greedily from the first key, in one pass over the track.
#pragma once

#include <stdint.h>

#include "hostcommon/one_pass_thinning.h"
#include "jmaths/quat4f.h"
#include "jmaths/vec.h"
#include "jutils/vector.h"

// A key at a host time in ticks; two keys are equal when their times are.
template <class Value>
struct TimedKey {
  int32_t ticks = 0;
  Value value;
  bool operator==(const TimedKey& other) const { return ticks == other.ticks; }
};

using PositionKey = TimedKey<Maths::Vec3<float>>;
using RotationKey = TimedKey<Maths::Quat4f>;
using ScaleKey = TimedKey<Maths::Vec3<float>>;

// Where the middle key lies between the outer two, as a share of their time apart.
inline float middleShare(int32_t t0, int32_t t1, int32_t t2) {
  return static_cast<float>(t1 - t0) / static_cast<float>(t2 - t0);
}

// Each of x, y and z within the tolerance.
bool sameWithin(const Maths::Vec3<float>& a, const Maths::Vec3<float>& b, float tolerance);
// The middle key is what linear interpolation of its neighbours gives, within the tolerance.
bool reproduced(const PositionKey& first, const PositionKey& middle, const PositionKey& last, float tolerance);
// The same for rotations, interpolated on the sphere.
bool reproduced(const RotationKey& first, const RotationKey& middle, const RotationKey& last, float tolerance);

// From k = 0: while keys k, k + 1 and k + 2 exist, key k + 1 goes when its neighbours reproduce it (and k is
// tested again with its new neighbour), else k moves on; in one pass over the track.
template <class Key>
void reduceKeys(Utils::Vector<Key>& keys, float tolerance) {
  const size_t kept = HostCommon::thinInOnePass(
      keys.count(),
      [&keys, tolerance](size_t first, size_t middle, size_t last) {
        return reproduced(keys[static_cast<uint32_t>(first)], keys[static_cast<uint32_t>(middle)],
                          keys[static_cast<uint32_t>(last)], tolerance);
      },
      [&keys](size_t from, size_t to) { keys[static_cast<uint32_t>(to)] = keys[static_cast<uint32_t>(from)]; });
  keys.sizeTo(static_cast<uint32_t>(kept));
}
