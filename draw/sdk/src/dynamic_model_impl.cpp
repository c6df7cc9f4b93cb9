/*
 * Passes vertices, clears and draws to one device model made in the constructor. A refused format
 * or a failed creation leaves that model null, so each call that needs it tests for it first and
 * otherwise does nothing or gives 0. The bounds stay on this side and never reach the device.
 */
#include "dynamic_model_impl.h"

#include "jdraw/display_device.h"
#include "jutils/memory_allocator.h"
#include "light_impl.h"
#include "render_log.h"
#include "renderer_impl.h"
#include "shader_impl.h"

namespace Draw {

namespace {

const char kSourceFile[] = "draw/dynamic_model";
const int kRendererColor = 1;

}  // namespace

DynamicModelImpl::DynamicModelImpl(RendererImpl* renderer, unsigned int kind, unsigned int format)
    : renderer_(renderer), kind_(kind), format_(format), boundsSet_(false), indexed_(false) {
  if (kind == kParticles && format != kParticleFormat) {
    JDRAW_LOG_ERROR("Invalid vertex format for Particles");
    return;
  }
  SimpleDynamicModel* made = nullptr;
  renderer->device()->createDynamicModel(kind, format, &made);
  device_.reset(made);
}

DynamicModelImpl::~DynamicModelImpl() = default;

Renderer* DynamicModelImpl::renderer() { return renderer_; }

unsigned int DynamicModelImpl::add(const void* vertices, unsigned int count) {
  Utils::MemoryColor color(kRendererColor);
  return device_ ? device_->add(vertices, count) : 0;
}

void DynamicModelImpl::clear() {
  if (device_) device_->reset();
}

void DynamicModelImpl::setBounds(const Maths::Box3f& bounds) {
  bounds_ = bounds;
  boundsSet_ = true;
}

// Drops only the flag: bounds() and renderBounds() go on giving the last box, so callers must ask
// hasBounds() first.
void DynamicModelImpl::invalidateBounds() { boundsSet_ = false; }

Maths::Box3f DynamicModelImpl::bounds() { return bounds_; }

unsigned int DynamicModelImpl::render(Shader* shader, Material* material, SimpleLightList* lights, void* /*user*/) {
  if (!device_) return 0;
  // The changed matrices must reach the device before the draw, or it would use those of an
  // earlier one.
  renderer_->sendDirtyMatrices();
  SimpleShader* deviceShader = shader ? static_cast<ShaderImpl*>(shader)->display() : nullptr;
  SimpleMaterial* deviceMaterial = material ? static_cast<MaterialImpl*>(material)->pipelineMaterial() : nullptr;
  device_->render(deviceShader, deviceMaterial, lights, 0);
  return 0;
}

}  // namespace Draw
