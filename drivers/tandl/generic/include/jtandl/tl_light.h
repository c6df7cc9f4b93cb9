// A light of the software pipeline: its record holds what the setters were given together with the values
// lighting derives from them (range squared, the cone cosines and their difference), so that a draw copies
// the record whole. The view-space fields are filled only in the workspace's copy.
#pragma once

#include <cstdint>

#include "jdraw/simple_light.h"
#include "jtandl/export.h"
#include "jmaths/vec.h"

namespace Draw {

struct LightRecord {
  uint8_t enabled = 0;
  LightType type = kDirectionalLight;
  Maths::Vec3<float> color{0.0f, 0.0f, 0.0f};
  Maths::Vec4<float> position{0.0f, 0.0f, 0.0f, 0.0f};
  Maths::Vec3<float> direction{0.0f, 0.0f, 0.0f};
  float range = 0.0f;
  Maths::Vec3<float> attenuation{0.0f, 0.0f, 0.0f};
  // The whole angles across the inner and outer cones, in radians.
  float innerAngle = 0.0f;
  float outerAngle = 0.0f;
  float rangeSquared = 0.0f;
  // Cosines of the half angles: a point lit at angle a off the axis is inside a cone when cos a is above them.
  float cosInner = 0.0f;
  float cosOuter = 0.0f;
  float cosDifference = 0.0f;
  Maths::Vec4<float> viewPosition{0.0f, 0.0f, 0.0f, 0.0f};
  // The direction in view space, for directional and spot lights.
  Maths::Vec3<float> viewDirection{0.0f, 0.0f, 0.0f};
};

class JTANDL_API TLLightImpl final : public SimpleLight {
 public:
  // Enabled; every other field 0.
  explicit TLLightImpl(LightType type);

  LightType type() override;
  bool enabled() override;
  void setEnabled(bool enabled) override;
  // x / w, y / w, z / w.
  Maths::Vec3<float> position() override;
  // Stores w = 1.
  void setPosition(const Maths::Vec3<float>& position) override;
  Maths::Vec3<float> direction() override;
  void setDirection(const Maths::Vec3<float>& direction) override;
  Maths::Vec3<float> color() override;
  void setColor(const Maths::Vec3<float>& color) override;
  float range() override;
  void setRange(float range) override;
  float innerAngle() override;
  void setInnerAngle(float angle) override;
  float outerAngle() override;
  void setOuterAngle(float angle) override;
  Maths::Vec3<float> attenuation() override;
  void setAttenuation(const Maths::Vec3<float>& attenuation) override;

  const LightRecord& record() const { return record_; }

 private:
  LightRecord record_;
};

}  // namespace Draw
