/*
 * Gives the maths library's comparisons one common tolerance, so that all recorded values are
 * judged alike. Such equality does not chain: 0 equals 0.0008 and 0.0008 equals 0.0016, yet 0 and
 * 0.0016 differ.
 */
#include "common/tolerance.h"

#include "jmaths/scalar.h"

namespace JEditor {

bool sameFloat(float a, float b) { return Maths::withinTolerance(a, b, kSnapshotTolerance); }

bool sameVector(const Maths::Vec2<float>& a, const Maths::Vec2<float>& b) { return a.equals(b, kSnapshotTolerance); }
bool sameVector(const Maths::Vec3<float>& a, const Maths::Vec3<float>& b) { return a.equals(b, kSnapshotTolerance); }
bool sameVector(const Maths::Vec4<float>& a, const Maths::Vec4<float>& b) { return a.equals(b, kSnapshotTolerance); }

bool sameOrientation(const Maths::Quat4f& a, const Maths::Quat4f& b) { return a.equal(b, kSnapshotTolerance); }

}  // namespace JEditor
