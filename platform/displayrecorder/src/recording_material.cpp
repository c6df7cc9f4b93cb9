/*
 * Stores a material's four colours and its power, and records each change. The colour setters all
 * pass through set, which takes the field to change by reference, so text format and storing are
 * the same for each. Getters read the fields without recording.
 */
#include "recording_material.h"

namespace DisplayRecorder {

RecordingMaterial::RecordingMaterial()
    : emissive_(0.0f, 0.0f, 0.0f, 0.0f), ambient_(0.0f, 0.0f, 0.0f, 0.0f), diffuse_(0.0f, 0.0f, 0.0f, 0.0f),
      specular_(0.0f, 0.0f, 0.0f, 0.0f), power_(0.0f),
      recorded_("material", static_cast<Draw::SimpleMaterial*>(this)) {}

RecordingMaterial::~RecordingMaterial() = default;

Maths::Vec4<float> RecordingMaterial::emissive() { return emissive_; }
Maths::Vec4<float> RecordingMaterial::ambient() { return ambient_; }
Maths::Vec4<float> RecordingMaterial::diffuse() { return diffuse_; }
Maths::Vec4<float> RecordingMaterial::specular() { return specular_; }
float RecordingMaterial::power() { return power_; }

void RecordingMaterial::setEmissive(const Maths::Vec4<float>& color) { set("setEmissive", emissive_, color); }
void RecordingMaterial::setAmbient(const Maths::Vec4<float>& color) { set("setAmbient", ambient_, color); }
void RecordingMaterial::setDiffuse(const Maths::Vec4<float>& color) { set("setDiffuse", diffuse_, color); }
void RecordingMaterial::setSpecular(const Maths::Vec4<float>& color) { set("setSpecular", specular_, color); }

void RecordingMaterial::setPower(float power) {
  recorded_.record("setPower(%g)", power);
  power_ = power;
}

// The operation text must be the public setter's name, because it becomes the start of the
// recorded line: setDiffuse with (1, 0.5, 0, 1) gives "setDiffuse(1, 0.5, 0, 1)". Values are taken
// as they come, with no range check.
void RecordingMaterial::set(const char* operation, Maths::Vec4<float>& colour, const Maths::Vec4<float>& value) {
  recorded_.record("%s(%g, %g, %g, %g)", operation, value.x, value.y, value.z, value.w);
  colour = value;
}

}  // namespace DisplayRecorder
