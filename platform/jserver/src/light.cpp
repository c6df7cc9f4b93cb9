/*
 * Reads and writes a stored light's colour, radius, intensities and angles through a handle. The
 * float properties share two helpers that take a JtLight member function, and the setters pass
 * back the result of the write.
 */
#include "jserver/light.h"

#include "jkworld/light.h"
#include "kind_lookup.h"
#include "world_handle.h"

namespace J {

namespace {

// The parameter's type picks the overload: JtLight::falloff2 names both a const getter and a
// setter that takes a float, so `&JtLight::falloff2` means the getter here and the setter in
// store().
float valueOf(const Light& light, float (JtLight::*reader)() const) {
  return readFrom<JtLight>(light, 0.0f, [reader](JtLight& object) { return (object.*reader)(); });
}

unsigned int store(Light& light, unsigned int (JtLight::*writer)(float), float value) {
  return writeTo<JtLight>(light, [writer, value](JtLight& object) { return (object.*writer)(value); });
}

}  // namespace

Light Light::create(const char* name, const Database& database) {
  // recordOfNew takes over the new light and destroys it if it cannot be filed; the handle is then
  // empty.
  return Light(recordOfNew(new JtLight, name, database));
}

Maths::Vec3<float> Light::color() const {
  return readFrom<JtLight>(*this, Maths::Vec3<float>(0.0f, 0.0f, 0.0f),
                           [](JtLight& light) { return light.storedColor(); });
}

unsigned int Light::setColor(const Maths::Vec3<float>& color) {
  return writeTo<JtLight>(*this, [&color](JtLight& light) { return light.color(color); });
}

float Light::radius() const { return valueOf(*this, &JtLight::storedRadius); }
unsigned int Light::setRadius(float radius) { return store(*this, &JtLight::radius, radius); }
// The world's attenuation runs from falloff1 at the light's origin to falloff2 at its radius.
float Light::intensityR() const { return valueOf(*this, &JtLight::falloff2); }
unsigned int Light::setIntensityR(float intensity) { return store(*this, &JtLight::falloff2, intensity); }
float Light::intensityO() const { return valueOf(*this, &JtLight::falloff1); }
unsigned int Light::setIntensityO(float intensity) { return store(*this, &JtLight::falloff1, intensity); }
float Light::minAngle() const { return valueOf(*this, &JtLight::minAngle); }
unsigned int Light::setMinAngle(float angle) { return store(*this, &JtLight::minAngle, angle); }
float Light::maxAngle() const { return valueOf(*this, &JtLight::maxAngle); }
unsigned int Light::setMaxAngle(float angle) { return store(*this, &JtLight::maxAngle, angle); }

}  // namespace J
