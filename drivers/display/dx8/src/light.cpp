/*
 * Keeps lights as Direct3D 8 light structures and hands them to the device when they are applied.
 * The setters here change the structure and call changed(), and apply() compares changes_ with the
 * count it last sent, so an unchanged light is only enabled again. A light takes its device index
 * at its first apply() and holds it until release() or destruction. The list holds plain pointers
 * to lights it does not delete, and passes apply() and switchOff() on to them.
 */
#include "jdisplaydx8/light.h"

#include <algorithm>
#include <limits>

#include "jdisplaydx8/display_device.h"

namespace Draw {

namespace {

D3DLIGHTTYPE direct3DTypeOf(LightType type) {
  switch (type) {
    case kDirectionalLight: return D3DLIGHT_DIRECTIONAL;
    case kPointLight: return D3DLIGHT_POINT;
    case kSpotLight: return D3DLIGHT_SPOT;
  }
  // A type outside the three gets the largest 32-bit value, D3DLIGHT_FORCE_DWORD in Direct3D, and
  // type() reports it as directional.
  return static_cast<D3DLIGHTTYPE>(std::numeric_limits<int32_t>::max());
}

D3DVECTOR vectorOf(const Maths::Vec3<float>& v) { return {v.x, v.y, v.z}; }
Maths::Vec3<float> vec3Of(const D3DVECTOR& v) { return {v.x, v.y, v.z}; }

}  // namespace

DX8Light::DX8Light(DX8DisplayDevice* device, LightType type)
    : DX8PoolResource(device), light_{}, index_(-1), appliedChanges_(-1), changes_(0), enabled_(true),
      enabledInDirect3D_(false) {
  light_.Type = direct3DTypeOf(type);
  light_.Falloff = 1.0f;
}

// A light that goes is switched off too, so that the index it gives back lights nothing.
DX8Light::~DX8Light() {
  switchOff();
  if (index_ >= 0) device()->freeLightIndex(index_);
}

LightType DX8Light::type() {
  switch (light_.Type) {
    case D3DLIGHT_POINT: return kPointLight;
    case D3DLIGHT_SPOT: return kSpotLight;
    default: return kDirectionalLight;
  }
}

Maths::Vec3<float> DX8Light::position() { return vec3Of(light_.Position); }

void DX8Light::setPosition(const Maths::Vec3<float>& position) {
  light_.Position = vectorOf(position);
  changed();
}

Maths::Vec3<float> DX8Light::direction() { return vec3Of(light_.Direction); }

void DX8Light::setDirection(const Maths::Vec3<float>& direction) {
  light_.Direction = vectorOf(direction);
  changed();
}

Maths::Vec3<float> DX8Light::color() { return {light_.Diffuse.r, light_.Diffuse.g, light_.Diffuse.b}; }

void DX8Light::setColor(const Maths::Vec3<float>& color) {
  light_.Diffuse = {color.x, color.y, color.z, 1.0f};
  light_.Specular = light_.Diffuse;
  // Ambient stays black, so the light adds only diffuse and specular light.
  light_.Ambient = {0, 0, 0, 1.0f};
  changed();
}

void DX8Light::setRange(float range) {
  light_.Range = range;
  changed();
}

void DX8Light::setInnerAngle(float angle) {
  light_.Theta = angle;
  changed();
}

void DX8Light::setOuterAngle(float angle) {
  light_.Phi = angle;
  changed();
}

Maths::Vec3<float> DX8Light::attenuation() {
  return {light_.Attenuation0, light_.Attenuation1, light_.Attenuation2};
}

void DX8Light::setAttenuation(const Maths::Vec3<float>& attenuation) {
  light_.Attenuation0 = attenuation.x;
  light_.Attenuation1 = attenuation.y;
  light_.Attenuation2 = attenuation.z;
  changed();
}

void DX8Light::apply() {
  IDirect3DDevice8* d3d = device()->direct3DDevice();
  if (!enabled_ || !d3d) return;
  if (index_ < 0) {
    index_ = device()->allocLightIndex();
    // A fresh index may still hold another light's settings, so the structure is sent whatever the
    // change count says.
    device()->check(d3d->SetLight(static_cast<DWORD>(index_), &light_), "setLightList");
  } else if (appliedChanges_ != static_cast<int32_t>(changes_)) {
    device()->check(d3d->SetLight(static_cast<DWORD>(index_), &light_), "setLightList");
  }
  appliedChanges_ = static_cast<int32_t>(changes_);
  device()->check(d3d->LightEnable(static_cast<DWORD>(index_), TRUE), "setLightList");
  enabledInDirect3D_ = true;
}

void DX8Light::switchOff() {
  IDirect3DDevice8* d3d = device()->direct3DDevice();
  if (!enabledInDirect3D_ || !d3d) return;
  device()->check(d3d->LightEnable(static_cast<DWORD>(index_), FALSE), "setLightList");
  enabledInDirect3D_ = false;
}

void DX8Light::release() {
  switchOff();
  // switchOff() leaves the flag set when there is no device to call, so it is cleared here as
  // well. Otherwise a later switchOff() would pass index -1 to LightEnable.
  enabledInDirect3D_ = false;
  device()->freeLightIndex(index_);
  // With no index, the next apply() takes a new one and sends the whole structure again.
  index_ = -1;
}

DX8LightList::~DX8LightList() {
  // The device must not be left with a current list that no longer exists.
  if (device_->currentLightList() == this) device_->setLightList(nullptr);
}

unsigned int DX8LightList::add(SimpleLight* light) {
  lights_.push_back(static_cast<DX8Light*>(light));
  ++changes_;
  // The position returned holds only until an earlier light is removed, since remove() closes the
  // gap.
  return static_cast<unsigned int>(lights_.size() - 1);
}

bool DX8LightList::remove(SimpleLight* light) {
  ++changes_;
  auto found = std::find(lights_.begin(), lights_.end(), light);
  if (found == lights_.end()) return false;
  (*found)->switchOff();
  lights_.erase(found);
  return true;
}

// The lights leave Direct3D too: a list applied again after clearing must not keep them lit.
void DX8LightList::clear() {
  switchOff();
  lights_.clear();
  ++changes_;
}

void DX8LightList::apply() {
  for (DX8Light* light : lights_) light->apply();
}

void DX8LightList::switchOff() {
  for (DX8Light* light : lights_) light->switchOff();
}

}  // namespace Draw
