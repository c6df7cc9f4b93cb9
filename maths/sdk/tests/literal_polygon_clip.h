// Whether a polygon touches a box in the literal form of the test, for comparison with the box's own: the outcodes
// of the points (minimum faces inside, maximum faces outside), then the polygon clipped by every face that a
// point lies beyond, in the order z max, z min, x min, x max, y max, y min, each clip computing its crossings
// and failing below three points.
#pragma once

#include <vector>

#include "jmaths/box.h"

namespace LiteralPolygonClip {

struct Point {
  Maths::Vec3<float> at;
  unsigned int code;
};

inline unsigned int outcode(const Maths::Vec3<float>& p, const Maths::Box3f& box) {
  unsigned int code = 0;
  if (p.x < box.min.x) code |= 0x01;
  if (p.x >= box.max.x) code |= 0x02;
  if (p.y < box.min.y) code |= 0x08;
  if (p.y >= box.max.y) code |= 0x04;
  if (p.z < box.min.z) code |= 0x10;
  if (p.z >= box.max.z) code |= 0x20;
  return code;
}

inline bool touches(const Maths::Box3f& box, const std::vector<Maths::Vec3<float>>& points) {
  unsigned int all = 0x3F, any = 0;
  std::vector<Point> polygon;
  for (const Maths::Vec3<float>& p : points) {
    polygon.push_back({p, outcode(p, box)});
    all &= polygon.back().code;
    any |= polygon.back().code;
  }
  if (all != 0) return false;
  if (any == 0) return true;
  const struct {
    unsigned int bit, axis;
    bool maximum;
  } faces[6] = {{0x20, 2, true}, {0x10, 2, false}, {0x01, 0, false}, {0x02, 0, true}, {0x04, 1, true}, {0x08, 1, false}};
  for (const auto& face : faces) {
    if (!(any & face.bit)) continue;
    const float plane = face.maximum ? box.max[face.axis] : box.min[face.axis];
    std::vector<Point> clipped;
    for (size_t i = 0; i < polygon.size(); ++i) {
      const Point& a = polygon[i];
      const Point& b = polygon[(i + 1) % polygon.size()];
      if (!(a.code & face.bit)) clipped.push_back(a);
      if ((a.code & face.bit) != (b.code & face.bit)) {
        const float ak = a.at[face.axis];
        const float t = (ak - plane) / (ak - b.at[face.axis]);
        const Maths::Vec3<float> crossing = a.at + (b.at - a.at) * t;
        clipped.push_back({crossing, outcode(crossing, box)});
      }
    }
    if (clipped.size() < 3) return false;
    polygon = clipped;
  }
  return true;
}

}  // namespace LiteralPolygonClip
