// A convex polygon in a plane, the shape of a portal: its plane (whose normal points inside), its vertices
// in order around it, and the flags that name the two coordinates of its 2-D projection, in which points are
// tested and vertices sorted.
#pragma once

#include <cstdint>

#include "jkworld/export.h"
#include "jmaths/box.h"
#include "jmaths/plane4f.h"
#include "jmaths/ray.h"
#include "jmaths/vec.h"
#include "jutils/vector.h"

class JtIntersection;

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
  // The least area of a valid polygon.
  static constexpr double kMinimumArea = 0.0001;

  // No vertices, flags 0; the plane is unset until plane() is given one.
  JtPolygon() : flags_(0) {}
  JtPolygon(const JtPolygon& other) = default;
  JtPolygon& operator=(const JtPolygon& other) = default;
  ~JtPolygon() = default;

  void add(const Maths::Vec3<float>& vertex) { vertices_.add(vertex); }
  unsigned int vertexCount() const { return vertices_.count(); }
  const Maths::Vec3<float>& vertex(unsigned int i) const { return vertices_[i]; }
  const Utils::Vector<Maths::Vec3<float>>& vertices() const { return vertices_; }
  Utils::Vector<Maths::Vec3<float>>& vertices() { return vertices_; }
  const Maths::Vec3<float>& normal() const { return plane_.normal(); }
  const Maths::Plane4f& plane() const { return plane_; }
  void plane(const Maths::Plane4f& plane) { plane_ = plane; }
  uint16_t flags() const { return flags_; }
  void flags(uint16_t flags) { flags_ = flags; }
  bool unsorted() const { return (flags_ & kUnsorted) != 0; }
  void unsorted(bool on) { flags_ = static_cast<uint16_t>(on ? flags_ | kUnsorted : flags_ & ~kUnsorted); }
  // The coordinates (0 x, 1 y, 2 z) of the projection.
  unsigned int xIndex() const { return flags_ & kXIndex; }
  unsigned int yIndex() const { return (flags_ & kYIndexMask) >> 1; }

  // Chooses the projection from the plane; an unsorted polygon is sorted and its plane turned to agree with
  // the order found.
  void init();
  // At least three vertices and an area of at least kMinimumArea.
  bool check() const;
  // The box of the vertices; invalid without any.
  Maths::Box3f box() const;
  // Reverses the vertices and turns the plane round.
  void flip();
  // Only a ray travelling against the normal hits, at a distance from the minimum (less a slack of 0.0001)
  // up to the record's distance, inside the polygon; the record gets the point and the distance, and with
  // the wedge modes 0x2 or 0x8 the plane's normal.
  bool intersect(const Maths::Rayf& ray, unsigned int flags, JtIntersection& hit, float minimum) const;

 private:
  bool pointInside(const Maths::Vec3<float>& point) const;
  void sortVertices();
  Maths::Plane4f calcPlane() const;
  double area() const;
  void initMaxPlane();
  void swapVertices();
  void flipPlane();

  Maths::Plane4f plane_;
  Utils::Vector<Maths::Vec3<float>> vertices_;
  uint16_t flags_;
};
