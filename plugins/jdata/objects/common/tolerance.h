// How snapshots compare what they record: floats within an absolute tolerance of 0.001 (a difference of
// exactly 0.001 counts as equal), vectors component by component, orientations as rotations.
#pragma once

#include "jmaths/quat4f.h"
#include "jmaths/vec.h"

namespace JEditor {

constexpr float kSnapshotTolerance = 0.001f;

bool sameFloat(float a, float b);
bool sameVector(const Maths::Vec2<float>& a, const Maths::Vec2<float>& b);
bool sameVector(const Maths::Vec3<float>& a, const Maths::Vec3<float>& b);
bool sameVector(const Maths::Vec4<float>& a, const Maths::Vec4<float>& b);
bool sameOrientation(const Maths::Quat4f& a, const Maths::Quat4f& b);

}  // namespace JEditor
