// The record in which ray and sphere queries of the world report a hit: the body, geom and surface met, the
// point and distance along the ray, the corner data there and the part of a composite geom.
#pragma once

#include "jkstore/oid_ref.h"
#include "jkworld/export.h"
#include "jkworld/wedge.h"
#include "jmaths/vec.h"

class JtBody;
class JtGeom;
class JtSurface;

class JKWORLD_API JtIntersection {
 public:
  // Null references and wedge colour 0; the point, distance, index and the rest of the wedge are unset
  // until a query writes them.
  JtIntersection() {}
  JtIntersection(const JtIntersection& other) = default;
  JtIntersection& operator=(const JtIntersection& other) = default;

  JtOIDRef<JtBody>& body() { return body_; }
  JtOIDRef<JtGeom>& geom() { return geom_; }
  JtOIDRef<JtSurface>& surface() { return surface_; }
  const JtOIDRef<JtBody>& body() const { return body_; }
  const JtOIDRef<JtGeom>& geom() const { return geom_; }
  const JtOIDRef<JtSurface>& surface() const { return surface_; }
  const Maths::Vec3<float>& point() const { return point_; }
  float dist() const { return distance_; }
  const JtWedge& wedge() const { return wedge_; }
  JtWedge& wedge() { return wedge_; }
  unsigned int index() const { return index_; }

  void body(const JtOIDRefBase& body) { body_ = body; }
  void geom(const JtOIDRefBase& geom) { geom_ = geom; }
  void surface(const JtOIDRefBase& surface) { surface_ = surface; }
  void point(const Maths::Vec3<float>& point) { point_ = point; }
  void dist(float distance) { distance_ = distance; }
  void wedge(const JtWedge& wedge) { wedge_ = wedge; }
  void index(unsigned int index) { index_ = index; }

 private:
  JtOIDRef<JtBody> body_;
  JtOIDRef<JtGeom> geom_;
  JtOIDRef<JtSurface> surface_;
  Maths::Vec3<float> point_;
  float distance_;
  JtWedge wedge_;
  unsigned int index_;
};
