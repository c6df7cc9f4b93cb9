// A convex polygon in a plane, the shape of a portal: its plane (whose normal points inside), its vertices
// in order around it, and the flags that name the two coordinates of its 2-D projection.
#pragma once

#include <cstdint>

#include "jkworld/export.h"
#include "jmaths/plane4f.h"
#include "jmaths/vec.h"
#include "jutils/vector.h"

// Vertices compare component by component.
template <>
struct Utils::ElementOps<Maths::Vec3<float>> {
  static bool equal(const Maths::Vec3<float>& a, const Maths::Vec3<float>& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
  }
  static void reset(Maths::Vec3<float>& element) { element = Maths::Vec3<float>(0.0f, 0.0f, 0.0f); }
};

class JKWORLD_API JtPolygon {
 public:
  // Bits of the flags word.
  static constexpr uint16_t kXIndex = 0x1;
  static constexpr uint16_t kYIndexMask = 0x6;
  static constexpr uint16_t kUnsorted = 0x8;

  // No vertices, flags 0; the plane is unset until plane() is given one.
  JtPolygon() : flags_(0) {}
  JtPolygon(const JtPolygon& other) = default;
  JtPolygon& operator=(const JtPolygon& other) = default;

  const Maths::Plane4f& plane() const { return plane_; }
  void plane(const Maths::Plane4f& plane) { plane_ = plane; }
  const Utils::Vector<Maths::Vec3<float>>& vertices() const { return vertices_; }
  Utils::Vector<Maths::Vec3<float>>& vertices() { return vertices_; }
  uint16_t flags() const { return flags_; }
  void flags(uint16_t flags) { flags_ = flags; }

 private:
  Maths::Plane4f plane_;
  Utils::Vector<Maths::Vec3<float>> vertices_;
  uint16_t flags_;
};
