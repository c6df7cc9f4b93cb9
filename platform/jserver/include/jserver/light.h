// Lights: the geometry of a point or spot light, placed by instances. Its colour, its range, the two
// intensities of its attenuation and the angles of its cone.
#pragma once

#include "jmaths/vec.h"
#include "jserver/export.h"
#include "jserver/geom.h"
#include "jserver/kind_family.h"

namespace J {

class JSERVER_API Light : public Geom {
  J_KIND_MEMBERS(Light, Geom)

  // A new white point light of radius 10 (see Database for an empty handle).
  static Light create(const char* name, const Database& database = Database());

  // The stored values, also while the light is disabled (when it lights nothing).
  Maths::Vec3<float> color() const;
  unsigned int setColor(const Maths::Vec3<float>& color);
  float radius() const;
  unsigned int setRadius(float radius);
  // The intensity at the radius and at the origin.
  float intensityR() const;
  unsigned int setIntensityR(float intensity);
  float intensityO() const;
  unsigned int setIntensityO(float intensity);
  float minAngle() const;
  unsigned int setMinAngle(float angle);
  float maxAngle() const;
  unsigned int setMaxAngle(float angle);
};

}  // namespace J
