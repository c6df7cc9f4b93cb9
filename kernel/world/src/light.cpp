/*
 * Implements a light as a geom with colour, radius, angles and falloffs, an attenuation worked out
 * from them, and a bounding box. falloff3_ depends on falloff1_, falloff2_ and radius_, so each
 * setter stores its value and then runs changed(), which derives it anew and marks the light
 * modified. Loading derives it too. Disabling leaves the stored values alone, while color() and
 * radius() report zero.
 */
#include "jkworld/light.h"

#include <cmath>

#include "jkstore/field_info.h"

JT_WORLD_DESCRIBE_IMAGE(JtLight, "LJtGeom;", JT_FIELD(JtLight, flags_, "I"), JT_FIELD(JtLight, color_, "[3F"),
                        JT_FIELD(JtLight, radius_, "F"), JT_FIELD(JtLight, minAngle_, "F"),
                        JT_FIELD(JtLight, maxAngle_, "F"), JT_FIELD(JtLight, falloff1_, "F"),
                        JT_FIELD(JtLight, falloff2_, "F"), JT_FIELD(JtLight, falloff3_, "F"))

JtLight::JtLight() : JtGeom(kLightSource) {
  // The derivation reads the radius and both falloffs, so init() has to run first.
  init();
  deriveFalloff3();
}

JtLight::JtLight(JtRegBlank* blank)
    : JtGeom(blank),
      flags_(0),
      color_(0.0f, 0.0f, 0.0f),
      radius_(0.0f),
      minAngle_(0.0f),
      maxAngle_(0.0f),
      falloff1_(0.0f),
      falloff2_(0.0f),
      falloff3_(0.0f) {}

void JtLight::init() {
  flags_ = kPoint;
  color_ = Maths::Vec3<float>(1.0f, 1.0f, 1.0f);
  radius_ = 10.0f;
  minAngle_ = 0.0f;
  maxAngle_ = 0.0f;
  falloff1_ = 2.5f;
  falloff2_ = 0.5f;
}

void JtLight::loaded() {
  JtGeom::loaded();
  deriveFalloff3();
}

// A zero divisor (a setter may make any factor 0) gives 0, so no infinity or NaN reaches the renderer.
void JtLight::deriveFalloff3() {
  // With the defaults the divisor is 2.5 x 0.5 x 10 x 10 = 125, so falloff3_ is 2 / 125 = 0.016.
  float divisor = falloff1_ * falloff2_ * radius_ * radius_;
  falloff3_ = divisor == 0.0f ? 0.0f : (falloff1_ - falloff2_) / divisor;
}

unsigned int JtLight::changed() {
  deriveFalloff3();
  modified(true);
  flags_ += kGenerationStep;
  return 0;
}

Maths::Vec3<float> JtLight::color() const { return disabled() ? Maths::Vec3<float>(0.0f, 0.0f, 0.0f) : color_; }

float JtLight::radius() const { return disabled() ? 0.0f : radius_; }

Maths::Vec3<float> JtLight::attenuation() const {
  // Taken as constant, linear and quadratic terms, the defaults give 0.4, 0 and 0.016. At the
  // radius of 10 they sum to 0.4 + 1.6 = 2, the reciprocal of falloff2_.
  return Maths::Vec3<float>(falloff1_ == 0.0f ? 0.0f : 1.0f / falloff1_, 0.0f, falloff3_);
}

unsigned int JtLight::color(const Maths::Vec3<float>& color) {
  color_ = color;
  return changed();
}

unsigned int JtLight::radius(float radius) {
  radius_ = radius;
  return changed();
}

unsigned int JtLight::minAngle(float angle) {
  minAngle_ = angle;
  return changed();
}

unsigned int JtLight::maxAngle(float angle) {
  maxAngle_ = angle;
  return changed();
}

unsigned int JtLight::falloff1(float falloff) {
  falloff1_ = falloff;
  return changed();
}

unsigned int JtLight::falloff2(float falloff) {
  falloff2_ = falloff;
  return changed();
}

bool JtLight::rayIntersect(const Maths::Rayf& ray, bool nearest, unsigned int mode, JtIntersection& hit, float near,
                           float far) const {
  return defaultRayIntersect(ray, nearest, mode, hit, near, far);
}

bool JtLight::sphereIntersect(const Maths::Sphere3f& sphere, JtIntersection& hit) const {
  return defaultSphereIntersect(sphere, hit);
}

// The cone's half-width is radius x arctan(maxAngle), as the light's box has always been sized.
Maths::Box3f JtLight::box() const {
  // Both boxes use the stored radius_, not radius(), so a disabled light keeps its extent.
  if (spot()) {
    float w = radius_ * std::atan(maxAngle_);
    return Maths::Box3f(-w, -w, 0.0f, w, w, radius_);
  }
  return Maths::Box3f(-radius_, -radius_, -radius_, radius_, radius_, radius_);
}

void JtLight::disabled(bool off, JtBody* body) {
  // With a body given, the light's own switch stays as it was, though the step is still counted.
  if (!body) setDisabled(off);
  modified(true);
  flags_ += kGenerationStep;
}
