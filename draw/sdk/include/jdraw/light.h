// The lights, the sets of lights that light one draw, and the materials of a renderer, each over its object of
// the transform-and-lighting pipeline. A light list holds its lights counted and at most as many as the
// pipeline can light at once.
#pragma once

#include "jdraw/driver_types.h"
#include "jdraw/export.h"
#include "jmaths/vec.h"
#include "jutils/object.h"

namespace Draw {

class JDRAW_API Light : public Utils::Object {
 public:
  using Type = LightType;

  virtual Type type() = 0;
  virtual bool enabled() = 0;
  virtual void setEnabled(bool enabled) = 0;
  virtual Maths::Vec3<float> position() = 0;
  virtual void setPosition(const Maths::Vec3<float>& position) = 0;
  virtual Maths::Vec3<float> direction() = 0;
  // The direction is normalised first.
  virtual void setDirection(const Maths::Vec3<float>& direction) = 0;
  virtual Maths::Vec3<float> color() = 0;
  virtual void setColor(Maths::Vec3<float> color) = 0;
  virtual float range() = 0;
  virtual void setRange(float range) = 0;
  // Cone angles in radians.
  virtual float innerCone() = 0;
  virtual void setInnerCone(float angle) = 0;
  virtual float outerCone() = 0;
  virtual void setOuterCone(float angle) = 0;
  // Constant, linear, quadratic.
  virtual Maths::Vec3<float> attenuation() = 0;
  virtual void setAttenuation(Maths::Vec3<float> attenuation) = 0;
  // Read when the light is added to a list: changing it later does not move the light between the list's
  // pipeline lists.
  virtual void setCastsShadows(bool casts) = 0;
  virtual bool castsShadows() = 0;
};

class JDRAW_API LightList : public Utils::Object {
 public:
  virtual unsigned int count() = 0;
  // Null past the end.
  virtual Light* light(unsigned int index) = 0;
  // Ignored once the list holds as many lights as the pipeline can light.
  virtual void add(Light* light) = 0;
  // True when the light was in the list.
  virtual bool remove(Light* light) = 0;
  virtual void clear() = 0;
};

// Colours are red, green, blue, alpha.
class JDRAW_API Material : public Utils::Object {
 public:
  virtual Maths::Vec4<float> emissive() = 0;
  virtual Maths::Vec4<float> ambient() = 0;
  virtual Maths::Vec4<float> diffuse() = 0;
  virtual Maths::Vec4<float> specular() = 0;
  virtual float power() = 0;
  virtual void setEmissive(const Maths::Vec4<float>& color) = 0;
  virtual void setAmbient(const Maths::Vec4<float>& color) = 0;
  virtual void setDiffuse(const Maths::Vec4<float>& color) = 0;
  virtual void setSpecular(const Maths::Vec4<float>& color) = 0;
  virtual void setPower(float power) = 0;
};

}  // namespace Draw
