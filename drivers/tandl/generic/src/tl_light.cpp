/*
 * Keeps one light's settings in a record and works out the dependent values as each setting is
 * written: the squared range, the cosines of the half cone angles and the difference of those
 * cosines. Getters read the record back, so there is no separate update step to call after a
 * change.
 */
#include "jtandl/tl_light.h"

#include <cmath>

namespace Draw {

TLLightImpl::TLLightImpl(LightType type) {
  record_.type = type;
  record_.enabled = 1;
}

LightType TLLightImpl::type() { return record_.type; }
bool TLLightImpl::enabled() { return record_.enabled != 0; }
void TLLightImpl::setEnabled(bool enabled) { record_.enabled = enabled ? 1 : 0; }

Maths::Vec3<float> TLLightImpl::position() {
  // Dividing by w turns the homogeneous position back into a point: a stored (2, 4, 6, 2) reads as
  // (1, 2, 3).
  const Maths::Vec4<float>& p = record_.position;
  return {p.x / p.w, p.y / p.w, p.z / p.w};
}

void TLLightImpl::setPosition(const Maths::Vec3<float>& position) { record_.position = Maths::Vec4<float>(position); }

Maths::Vec3<float> TLLightImpl::direction() { return record_.direction; }
void TLLightImpl::setDirection(const Maths::Vec3<float>& direction) { record_.direction = direction; }
Maths::Vec3<float> TLLightImpl::color() { return record_.color; }
void TLLightImpl::setColor(const Maths::Vec3<float>& color) { record_.color = color; }
float TLLightImpl::range() { return record_.range; }

void TLLightImpl::setRange(float range) {
  record_.range = range;
  record_.rangeSquared = range * range;
}

float TLLightImpl::innerAngle() { return record_.innerAngle; }

// Cone angles are whole angles across the cone, as the drawing library and the Direct3D light take them: the
// edge lies at half the angle from the axis.
void TLLightImpl::setInnerAngle(float angle) {
  record_.innerAngle = angle;
  record_.cosInner = std::cos(angle / 2);
  // The difference depends on both cones, so both angle setters recompute it, and once both have
  // run their order does not matter.
  record_.cosDifference = record_.cosInner - record_.cosOuter;
}

float TLLightImpl::outerAngle() { return record_.outerAngle; }

void TLLightImpl::setOuterAngle(float angle) {
  record_.outerAngle = angle;
  record_.cosOuter = std::cos(angle / 2);
  record_.cosDifference = record_.cosInner - record_.cosOuter;
}

Maths::Vec3<float> TLLightImpl::attenuation() { return record_.attenuation; }
void TLLightImpl::setAttenuation(const Maths::Vec3<float>& attenuation) { record_.attenuation = attenuation; }

}  // namespace Draw
