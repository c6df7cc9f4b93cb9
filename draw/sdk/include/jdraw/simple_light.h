// A light of a transform-and-lighting pipeline; a light keeps the type it was made for. Angles are radians;
// the colour is three floats, the attenuation (constant, linear, quadratic). Plain object.
#pragma once

#include "jdraw/driver_types.h"
#include "jmaths/vec.h"

namespace Draw {

class SimpleLight {
 public:
  virtual ~SimpleLight() = default;

  virtual LightType type() = 0;
  virtual bool enabled() = 0;
  virtual void setEnabled(bool enabled) = 0;
  virtual Maths::Vec3<float> position() = 0;
  virtual void setPosition(const Maths::Vec3<float>& position) = 0;
  virtual Maths::Vec3<float> direction() = 0;
  virtual void setDirection(const Maths::Vec3<float>& direction) = 0;
  virtual Maths::Vec3<float> color() = 0;
  virtual void setColor(const Maths::Vec3<float>& color) = 0;
  virtual float range() = 0;
  virtual void setRange(float range) = 0;
  virtual float innerAngle() = 0;
  virtual void setInnerAngle(float angle) = 0;
  virtual float outerAngle() = 0;
  virtual void setOuterAngle(float angle) = 0;
  virtual Maths::Vec3<float> attenuation() = 0;
  virtual void setAttenuation(const Maths::Vec3<float>& attenuation) = 0;

 protected:
  SimpleLight() = default;
  SimpleLight(const SimpleLight&) = delete;
  SimpleLight& operator=(const SimpleLight&) = delete;
};

}  // namespace Draw
