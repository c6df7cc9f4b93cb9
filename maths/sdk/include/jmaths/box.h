// Axis-aligned boxes: the 2-D rectangle Box2 (minimum x, minimum y, maximum x, maximum y) and the 3-D
// Box3f (minimum and maximum corners), whose empty form grows from nothing as points and boxes are added.
#pragma once

#include "jmaths/export.h"
#include "jmaths/scalar.h"
#include "jmaths/vec.h"

namespace Maths {

class Matrix4f;
class Rayf;
class Sphere3f;

template <class T>
struct Box2 {
  T x0, y0, x1, y1;

  Box2() = default;
  Box2(T minX, T minY, T maxX, T maxY) : x0(minX), y0(minY), x1(maxX), y1(maxY) {}

  // Grows to hold the other box.
  void add(const Box2& other) {
    if (other.x0 < x0) x0 = other.x0;
    if (other.y0 < y0) y0 = other.y0;
    if (other.x1 > x1) x1 = other.x1;
    if (other.y1 > y1) y1 = other.y1;
  }
};

class JMATHS_API Box3f {
public:
  Vec3<float> min;
  Vec3<float> max;

  // The empty box.
  Box3f() { invalidate(); }
  Box3f(const Vec3<float>& minimum, const Vec3<float>& maximum) : min(minimum), max(maximum) {}
  Box3f(float minX, float minY, float minZ, float maxX, float maxY, float maxZ)
      : min(minX, minY, minZ), max(maxX, maxY, maxZ) {}

  // 0 the minimum, 1 the maximum.
  Vec3<float>& operator[](int i) { return i == 0 ? min : max; }
  const Vec3<float>& operator[](int i) const { return i == 0 ? min : max; }

  void invalidate() {
    min = Vec3<float>(3.4028235e38f, 3.4028235e38f, 3.4028235e38f);
    max = Vec3<float>(-3.4028235e38f, -3.4028235e38f, -3.4028235e38f);
  }
  bool valid() const;
  Vec3<float> centre() const { return (min + max) * 0.5f; }
  Vec3<float> dimensions() const { return max - min; }

  void add(const Box3f& box);
  void add(const Vec3<float>& point);
  // Faces may touch.
  bool contains(const Box3f& box) const;
  bool contains(const Vec3<float>& point) const;
  // Touching boxes intersect.
  bool intersects(const Box3f& box) const;
  bool intersects(const Sphere3f& sphere) const;
  // The slab test: near and far bound the ray parameter; on success they are narrowed to the part of the
  // ray inside the box, on failure left as they came.
  bool intersects(const Rayf& ray, float& near, float& far) const;
  // Whether the polygon intersects the box. Uses shared work storage for polygons of up to 32 points:
  // callers serialise it.
  bool intersects(const Vec3<float>* points, unsigned int count) const;
  // The same test given each point's outcode against this box, as outcode() makes it.
  bool intersects(const Vec3<float>* points, const uint32_t* codes, unsigned int count) const;
  // The faces the point is beyond: x below the minimum 0x01, at or above the maximum 0x02; y at or above
  // the maximum 0x04, below the minimum 0x08; z below the minimum 0x10, at or above the maximum 0x20.
  uint32_t outcode(const Vec3<float>& point) const;
  // Becomes the overlap of both boxes, or the empty box when they do not meet.
  void intersect(const Box3f& box);

  int operator<=(const Box3f& other) const;
  Box3f expandBy(float e) const;
  bool equal(const Box3f& other, float tolerance) const;
  bool operator==(const Box3f& other) const;
  bool operator!=(const Box3f& other) const;

  // The box around the eight corners transformed as points.
  Box3f transform(const Matrix4f& m) const;
  Box3f inverseTransform(const Matrix4f& m) const;
};

// The tests and growth of the per-frame paths, inline.
inline bool Box3f::valid() const {
  return notBelow(max.x, min.x) && notBelow(max.y, min.y) && notBelow(max.z, min.z);
}

inline void Box3f::add(const Box3f& box) {
  for (unsigned int i = 0; i < 3; ++i) {
    setMin(min[i], box.min[i]);
    setMax(max[i], box.max[i]);
  }
}

inline void Box3f::add(const Vec3<float>& point) {
  for (unsigned int i = 0; i < 3; ++i) {
    setMin(min[i], point[i]);
    setMax(max[i], point[i]);
  }
}

// The sign bits of the six differences are gathered before the one branch: which axis fails is as good as
// random on the per-frame paths, and a branch per axis would be mispredicted as often.
inline bool Box3f::contains(const Box3f& box) const {
  uint32_t below = 0;
  for (unsigned int i = 0; i < 3; ++i) below |= signBit(box.min[i] - min[i]) | signBit(max[i] - box.max[i]);
  return below == 0;
}

inline bool Box3f::contains(const Vec3<float>& point) const {
  for (unsigned int i = 0; i < 3; ++i) {
    if (!(min[i] <= point[i] && point[i] <= max[i])) return false;
  }
  return true;
}

inline uint32_t Box3f::outcode(const Vec3<float>& p) const {
  return static_cast<uint32_t>(p.x < min.x) | static_cast<uint32_t>(p.x >= max.x) << 1 |
         static_cast<uint32_t>(p.y >= max.y) << 2 | static_cast<uint32_t>(p.y < min.y) << 3 |
         static_cast<uint32_t>(p.z < min.z) << 4 | static_cast<uint32_t>(p.z >= max.z) << 5;
}

inline bool Box3f::intersects(const Box3f& box) const {
  uint32_t below = 0;
  for (unsigned int i = 0; i < 3; ++i) below |= signBit(box.max[i] - min[i]) | signBit(max[i] - box.min[i]);
  return below == 0;
}

}  // namespace Maths
