/*
 * Puts the renderer's lights, light lists and materials over pipeline objects that they own and
 * that hold nearly all the values, so most accessors only forward. Constructors write the defaults
 * through the same setters that callers use. A light list keeps its counted references and its one
 * or two pipeline lists in step, and the shadow mark of a light decides which pipeline lists it
 * enters. The shadow camera and projection are computed afresh from the light's current values at
 * each call and stored under the caller's handle.
 */
#include "light_impl.h"

#include <algorithm>
#include <cmath>

#include "jmaths/scalar.h"
#include "jutils/memory_allocator.h"
#include "matrix_stack.h"
#include "renderer_impl.h"

namespace Draw {

namespace {

// The number of the next light made.
uint64_t nextSequence = 0;

const int kRendererColor = 1;
const float kDefaultRange = 10000.0f;
// The full angle of the cone in radians, since shadowProjection() takes the tangent of its half.
const float kDefaultOuterCone = 1.0f;
const float kShadowNear = 0.1f;
const float kDefaultPower = 15.0f;
// Past this |direction . z| the default up vector (0, 0, 1) is too close to the direction to aim a camera.
const float kParallelToUp = 0.9999f;

}  // namespace

// The pipeline light must not be null: its type is read at once to choose the defaults. A light
// that is neither point nor spot gets only colour and attenuation.
LightImpl::LightImpl(SimpleLight* pipelineLight)
    : light_(pipelineLight), castsShadows_(false), sequence_(nextSequence++) {
  const Type kind = type();
  if (kind == kSpotLight) {
    setDirection(Maths::Vec3<float>(0, 0, 1));
    setInnerCone(0);
    setOuterCone(kDefaultOuterCone);
  }
  if (kind == kPointLight || kind == kSpotLight) {
    setPosition(Maths::Vec3<float>(0, 0, 0));
    setRange(kDefaultRange);
  }
  setColor(Maths::Vec3<float>(1, 1, 1));
  setAttenuation(Maths::Vec3<float>(1, 0, 0));
}

LightImpl::~LightImpl() = default;

Light::Type LightImpl::type() { return light_->type(); }
bool LightImpl::enabled() { return light_->enabled(); }
void LightImpl::setEnabled(bool enabled) { light_->setEnabled(enabled); }
Maths::Vec3<float> LightImpl::position() { return light_->position(); }
void LightImpl::setPosition(const Maths::Vec3<float>& position) { light_->setPosition(position); }
Maths::Vec3<float> LightImpl::direction() { return light_->direction(); }

// Scales the vector to length 1, which shadowCamera() relies on when it compares z with a limit.
// For (0, 3, 4) the squared length is 25, the factor 1/5 and the result (0, 0.6, 0.8). A zero
// vector has no direction and must not be passed.
void LightImpl::setDirection(const Maths::Vec3<float>& direction) {
  light_->setDirection(direction * Maths::invSqrtf(direction.modulusSquared()));
}

Maths::Vec3<float> LightImpl::color() { return light_->color(); }
void LightImpl::setColor(Maths::Vec3<float> color) { light_->setColor(color); }
float LightImpl::range() { return light_->range(); }
void LightImpl::setRange(float range) { light_->setRange(range); }
float LightImpl::innerCone() { return light_->innerAngle(); }
void LightImpl::setInnerCone(float angle) { light_->setInnerAngle(angle); }
float LightImpl::outerCone() { return light_->outerAngle(); }
void LightImpl::setOuterCone(float angle) { light_->setOuterAngle(angle); }
Maths::Vec3<float> LightImpl::attenuation() { return light_->attenuation(); }
void LightImpl::setAttenuation(Maths::Vec3<float> attenuation) { light_->setAttenuation(attenuation); }
// Lists read this mark when a light joins and again when it leaves, so set it before adding the
// light and keep it while a list holds it.
void LightImpl::setCastsShadows(bool casts) { castsShadows_ = casts; }
bool LightImpl::castsShadows() { return castsShadows_; }

void LightImpl::shadowCamera(JFastMaths::MathsManager* maths, JFastMaths::MatrixHandle handle) {
  if (type() != kSpotLight) return;
  const Maths::Vec3<float> look = direction();
  // A light looking along (0, 0, -1) has |z| = 1 and takes y as its up vector; one looking along
  // (0.6, 0, 0.8) keeps z.
  const bool alongZ = std::fabs(look.z) > kParallelToUp;
  Maths::Matrix4f camera;
  camera.setIdentity();
  camera.setRotation(look, alongZ ? Maths::Vec3<float>(0, 1, 0) : Maths::Vec3<float>(0, 0, 1));
  camera.position() = position();
  storeMatrix(maths, handle, camera);
}

void LightImpl::shadowProjection(const RendererImpl& renderer, JFastMaths::MatrixHandle handle) {
  if (type() != kSpotLight) return;
  // Half the width of the window on the near plane. The default cone of 1 gives tan(0.5) * 0.1,
  // about 0.055, so the window runs from -0.055 to 0.055 both ways.
  const float x = std::tan(outerCone() / 2) * kShadowNear;
  storeMatrix(renderer.maths(), handle, renderer.perspective(Maths::Box2<float>(-x, -x, x, x), kShadowNear, range()));
}

LightListImpl::LightListImpl(RendererImpl* renderer, SimpleLightList* pipelineList)
    : renderer_(renderer), list_(pipelineList) {}

LightListImpl::~LightListImpl() = default;

unsigned int LightListImpl::count() { return static_cast<unsigned int>(lights_.size()); }

Light* LightListImpl::light(unsigned int index) { return index < lights_.size() ? lights_[index].get() : nullptr; }

void LightListImpl::add(Light* light) {
  Utils::MemoryColor color(kRendererColor);
  // A full list ignores the light without telling the caller; count() shows whether it joined.
  if (lights_.size() >= renderer_->maxLights()) return;
  LightImpl* added = static_cast<LightImpl*>(light);
  list_->add(added->pipelineLight());
  if (added->castsShadows()) {
    // Must run before the new light enters lights_, as the copy takes every light held. With A and
    // B casting none, adding the caster C makes a second list of A and B; a later D that casts
    // none goes straight into it.
    if (!nonShadowing_) makeNonShadowingList();
  } else if (nonShadowing_) {
    nonShadowing_->add(added->pipelineLight());
  }
  lights_.emplace_back(added);
}

void LightListImpl::makeNonShadowingList() {
  SimpleLightList* made = nullptr;
  renderer_->pipeline()->createLightList(&made);
  nonShadowing_.reset(made);
  for (const Utils::Ref<LightImpl>& held : lights_) nonShadowing_->add(held->pipelineLight());
}

bool LightListImpl::remove(Light* light) {
  LightImpl* removed = static_cast<LightImpl*>(light);
  auto found = std::find_if(lights_.begin(), lights_.end(),
                            [removed](const Utils::Ref<LightImpl>& held) { return held.get() == removed; });
  const bool wasHeld = found != lights_.end();
  // Keeps the light alive past the erase, which may drop the last other reference, because its
  // pipeline light is still needed for the removals below.
  Utils::Ref<LightImpl> keep(removed);
  if (wasHeld) lights_.erase(found);
  // The pipeline list is asked even when the light was not held here; only the return value tells
  // the two cases apart.
  list_->remove(removed->pipelineLight());
  if (nonShadowing_ && !removed->castsShadows()) nonShadowing_->remove(removed->pipelineLight());
  return wasHeld;
}

// The pipeline's lists hold the lights by plain pointer and switch them off as they clear: they go first, while
// the lights are still held.
void LightListImpl::clear() {
  list_->clear();
  if (nonShadowing_) nonShadowing_->clear();
  lights_.clear();
}

// Takes ownership of the pipeline material, which must not be null because the defaults are
// written into it at once.
MaterialImpl::MaterialImpl(SimpleMaterial* pipelineMaterial) : material_(pipelineMaterial) {
  setEmissive(Maths::Vec4<float>(0, 0, 0, 1));
  setAmbient(Maths::Vec4<float>(1, 1, 1, 1));
  setDiffuse(Maths::Vec4<float>(1, 1, 1, 1));
  setSpecular(Maths::Vec4<float>(1, 1, 1, 1));
  setPower(kDefaultPower);
}

MaterialImpl::~MaterialImpl() = default;

Maths::Vec4<float> MaterialImpl::emissive() { return material_->emissive(); }
Maths::Vec4<float> MaterialImpl::ambient() { return material_->ambient(); }
Maths::Vec4<float> MaterialImpl::diffuse() { return material_->diffuse(); }
Maths::Vec4<float> MaterialImpl::specular() { return material_->specular(); }
float MaterialImpl::power() { return material_->power(); }
void MaterialImpl::setEmissive(const Maths::Vec4<float>& color) { material_->setEmissive(color); }
void MaterialImpl::setAmbient(const Maths::Vec4<float>& color) { material_->setAmbient(color); }
void MaterialImpl::setDiffuse(const Maths::Vec4<float>& color) { material_->setDiffuse(color); }
void MaterialImpl::setSpecular(const Maths::Vec4<float>& color) { material_->setSpecular(color); }
void MaterialImpl::setPower(float power) { material_->setPower(power); }

}  // namespace Draw
