/*
 * Keeps a light's settings in plain fields and records each change to them. Every setter writes
 * its line first and then stores the value, while the getters return the field and leave no trace
 * in the record. Nothing is clamped, normalised or compared, so setting the same value twice gives
 * two lines.
 */
#include "recording_light.h"

namespace DisplayRecorder {

// The cast picks the interface pointer, the type that clients hold and pass to nameOf, as the
// identity to register. Members are initialised in the order of their declaration, so recorded_
// comes last.
RecordingLight::RecordingLight(Draw::LightType type)
    : type_(type), enabled_(false), position_(0.0f, 0.0f, 0.0f), direction_(0.0f, 0.0f, 0.0f),
      color_(0.0f, 0.0f, 0.0f), range_(0.0f), innerAngle_(0.0f), outerAngle_(0.0f),
      attenuation_(0.0f, 0.0f, 0.0f), recorded_("light", static_cast<Draw::SimpleLight*>(this)) {}

RecordingLight::~RecordingLight() = default;

Draw::LightType RecordingLight::type() { return type_; }

bool RecordingLight::enabled() { return enabled_; }

void RecordingLight::setEnabled(bool enabled) {
  recorded_.record("setEnabled(%s)", enabled ? "true" : "false");
  enabled_ = enabled;
}

Maths::Vec3<float> RecordingLight::position() { return position_; }

void RecordingLight::setPosition(const Maths::Vec3<float>& position) {
  recordVector("setPosition", position);
  position_ = position;
}

Maths::Vec3<float> RecordingLight::direction() { return direction_; }

void RecordingLight::setDirection(const Maths::Vec3<float>& direction) {
  recordVector("setDirection", direction);
  direction_ = direction;
}

Maths::Vec3<float> RecordingLight::color() { return color_; }

void RecordingLight::setColor(const Maths::Vec3<float>& color) {
  recordVector("setColor", color);
  color_ = color;
}

float RecordingLight::range() { return range_; }

void RecordingLight::setRange(float range) {
  recorded_.record("setRange(%g)", range);
  range_ = range;
}

float RecordingLight::innerAngle() { return innerAngle_; }

void RecordingLight::setInnerAngle(float angle) {
  recorded_.record("setInnerAngle(%g)", angle);
  innerAngle_ = angle;
}

float RecordingLight::outerAngle() { return outerAngle_; }

void RecordingLight::setOuterAngle(float angle) {
  recorded_.record("setOuterAngle(%g)", angle);
  outerAngle_ = angle;
}

Maths::Vec3<float> RecordingLight::attenuation() { return attenuation_; }

void RecordingLight::setAttenuation(const Maths::Vec3<float>& attenuation) {
  recordVector("setAttenuation", attenuation);
  attenuation_ = attenuation;
}

// With %g a component shows at most six significant digits: 0.5 reads 0.5, but 1234567 reads
// 1.23457e+06. The stored vector keeps its full float precision, so compare against the getter
// when exact values matter.
void RecordingLight::recordVector(const char* operation, const Maths::Vec3<float>& v) const {
  recorded_.record("%s(%g, %g, %g)", operation, v.x, v.y, v.z);
}

}  // namespace DisplayRecorder
