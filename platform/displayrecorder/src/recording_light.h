// A light of the recording pipeline: the settings as set, all zero and disabled at first.
#pragma once

#include "jdraw/simple_light.h"
#include "recorder_impl.h"

namespace DisplayRecorder {

// Setters and getters work on this object alone, so a light can be changed before or after it
// joins a list; RecordingLightList stores just the pointer and copies no settings.
class RecordingLight : public Draw::SimpleLight {
 public:
  explicit RecordingLight(Draw::LightType type);
  ~RecordingLight() override;

  Draw::LightType type() override;
  bool enabled() override;
  void setEnabled(bool enabled) override;
  Maths::Vec3<float> position() override;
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

 private:
  // Shared by the four vector setters. It is const because it only writes the line; storing the
  // value is left to the setter.
  void recordVector(const char* operation, const Maths::Vec3<float>& v) const;

  // Fixed at construction, as there is no setter for it.
  Draw::LightType type_;
  bool enabled_;
  Maths::Vec3<float> position_;
  Maths::Vec3<float> direction_;
  Maths::Vec3<float> color_;
  float range_;
  float innerAngle_;
  float outerAngle_;
  Maths::Vec3<float> attenuation_;
  // Keep this last: the constructor's initialiser list follows the declaration order.
  RecordedName recorded_;
};

}  // namespace DisplayRecorder
