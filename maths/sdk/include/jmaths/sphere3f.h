// A sphere: centre and radius.
#pragma once

#include "jmaths/export.h"
#include "jmaths/vec.h"

namespace Maths {

class Box3f;
class Cylinder3f;
class Matrix4f;
class Rayf;

class JMATHS_API Sphere3f {
public:
  Vec3<float> centre;
  float radius;

  Sphere3f() = default;
  Sphere3f(const Vec3<float>& c, float r) : centre(c), radius(r) {}
  // The sphere around the box: its centre and half its diagonal.
  explicit Sphere3f(Box3f box);

  Box3f box() const;
  // The centre moved by the matrix; the radius is not scaled.
  Sphere3f transform(const Matrix4f& m) const;
  // The sphere in the matrix's source space (centre inverse-transformed, radius unchanged).
  void inverseTransform(Sphere3f& out, const Matrix4f& m) const;

  // True (and no change) when the point is inside or on the sphere; otherwise the radius grows to reach it.
  bool add(const Vec3<float>& point);
  // True (and no change) when the sphere holds the other; otherwise the radius grows to hold it.
  bool add(const Sphere3f& other);
  bool contains(const Vec3<float>& point) const;
  bool contains(const Sphere3f& other) const;
  bool contains(const Cylinder3f& cylinder) const;
  bool contains(const Box3f& box) const;
  bool equal(const Sphere3f& other, float tolerance) const;

  // The ray (unit direction) passes through the inside between near and far (read, not written).
  bool intersects(const Rayf& ray, float& near, float& far) const;
  // The two surfaces meet.
  bool intersects(const Sphere3f& other) const;
  // Any of the three points is inside or on the sphere.
  bool intersects(const Vec3<float>* points) const;

  bool operator==(const Sphere3f& other) const;
};

}  // namespace Maths
