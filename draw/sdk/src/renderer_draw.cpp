/*
 * Creates models and carries out their draws. A draw first resolves its material against the
 * overrides, then either goes to the device at once or becomes a RenderState in the current
 * buffer's queue, depending on the shader's flags; lit models that cast or receive shadows are
 * also recorded for the shadow renderer. The records share a cached camera snapshot. flush runs
 * the shadow records, then the queue, and finally puts back the state it found.
 */
#include <memory>
#include <new>

#include "dynamic_model_impl.h"
#include "jutils/memory_allocator.h"
#include "jutils/result.h"
#include "light_impl.h"
#include "model_impl.h"
#include "render_log.h"
#include "render_queue.h"
#include "render_state.h"
#include "renderer_impl.h"
#include "shader_impl.h"
#include "shadow_map_renderer.h"

namespace Draw {

namespace {

const char kSourceFile[] = "draw/renderer_draw";
const int kRendererColor = 1;
const unsigned int kBadArgument = 0x80040301u;
const unsigned int kNoDevice = 0x80000000u;
// Results with the top bit set are failures; both codes above have it.
const unsigned int kFailureBit = 0x80000000u;
// Shader feature bits 0, 2 and 31: the shader's draws wait for the flush.
const unsigned int kDeferredBits = 0x1u | 0x4u | 0x80000000u;

#define JDRAW_LOG_DEBUG(...) \
  Utils::Log::theLog()->print(Utils::MessageClass::Debug, Draw::renderCategory(), -1, kSourceFile, __LINE__, \
                              __VA_ARGS__)

bool deferred(Shader* shader) {
  // All three bits, 0x80000005 together, must be set: flags of 0x80000001 still draw at once.
  return shader && (static_cast<ShaderImpl*>(shader)->flags() & kDeferredBits) == kDeferredBits;
}

SimpleLightList* pipelineLights(LightList* lights) {
  return lights ? static_cast<LightListImpl*>(lights)->pipelineList() : nullptr;
}

// The override values of four components from the mask bit `first` on, the others as given.
Maths::Vec4<float> replaced(Maths::Vec4<float> color, unsigned int mask, const float* values, unsigned int first) {
  // Override 9 is component 1 of the diffuse colour: with first at 8, i = 1 tests bit 9 and takes
  // values[9].
  for (unsigned int i = 0; i < 4; ++i) {
    if (mask & (1u << (first + i))) color[i] = values[first + i];
  }
  return color;
}

}  // namespace

Model* RendererImpl::createModel(VertexArray* vertices, unsigned int type, unsigned int count) {
  Utils::MemoryColor color(kRendererColor);
  if (type == kParticles) {
    JDRAW_LOG_ERROR("Model : Particle primitive not implemented");
    Utils::raiseError(kBadArgument);
    return nullptr;
  }
  // Particles were turned away above, so this catches the types beyond them and a missing vertex
  // array.
  if (type > kParticles || !vertices) {
    JDRAW_LOG_ERROR("Model : no vertex array or bad primitive type %u", type);
    Utils::raiseError(kBadArgument);
    return nullptr;
  }
  try {
    return new ModelImpl(this, static_cast<VertexArrayImpl*>(vertices), type, count);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

Model* RendererImpl::createUModel(void* /*first*/, void* /*second*/) {
  JDRAW_LOG_DEBUG("Renderer::createUModel not implemented");
  return nullptr;
}

DynamicModel* RendererImpl::createDynamicModel(void* /*description*/) {
  JDRAW_LOG_DEBUG("Renderer::createDynamicModel not implemented");
  return nullptr;
}

DynamicModel* RendererImpl::createDynamicModel(unsigned int type, unsigned int format) {
  Utils::MemoryColor color(kRendererColor);
  try {
    return new DynamicModelImpl(this, type, format);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

Utils::Ref<Material> RendererImpl::overridden(Material* material) {
  // Without overrides the caller's own material is used and nothing is allocated.
  if (!material || overrideMask_ == 0) return material;
  Utils::Ref<Material> copy = createMaterial();
  // If the copy cannot be made, the draw goes on with its material unchanged.
  if (!copy) return material;
  const unsigned int mask = overrideMask_;
  copy->setEmissive(replaced(material->emissive(), mask, overrideValues_, 0));
  copy->setAmbient(replaced(material->ambient(), mask, overrideValues_, 4));
  copy->setDiffuse(replaced(material->diffuse(), mask, overrideValues_, 8));
  copy->setSpecular(replaced(material->specular(), mask, overrideValues_, 12));
  // Bits 0 to 15 cover the four colours, four components each; bit 16 is the single power value.
  copy->setPower(mask & (1u << 16) ? overrideValues_[16] : material->power());
  return copy;
}

WorldToWindow* RendererImpl::snapshot() {
  // Records hold the snapshot counted, so replacing it here leaves the old one alive for the draws
  // made under it.
  if (!snapshot_ || snapshotGeneration_ != static_cast<int>(generation_)) {
    snapshot_ = new WorldToWindow(*this, static_cast<int>(generation_));
    snapshotGeneration_ = static_cast<int>(generation_);
  }
  return snapshot_.get();
}

unsigned int RendererImpl::drawModel(Model* model, Shader* shader, Material* material, LightList* lights,
                                     void* user) {
  if (!device_) return Utils::raiseError(kNoDevice);
  auto* drawn = static_cast<ModelImpl*>(model);
  const unsigned int primitives = drawn->primitiveCount();
  if (primitives == 0) return 0;
  Utils::MemoryColor color(kRendererColor);
  const Utils::Ref<Material> surface = overridden(material);
  bool needsClipping = true;
  if (clipping_ && drawn->hasBounds()) {
    // 0 drops the model before it is counted, 2 means no clipping is needed, and another result
    // keeps clipping on. A model without bounds skips the test and is clipped.
    const int inside = classifyBox(*drawn->renderBounds());
    if (inside == 0) return 0;
    needsClipping = inside != 2;
  }
  ++models_;
  primitives_ += primitives;
  if (deferred(shader)) {
    // The check comes before queuing, so a failing model returns its error now and leaves no
    // record, though the counters above already include it.
    const unsigned int checked = drawn->checkDevice();
    if (checked & kFailureBit) return checked;
    current_->queue()->add(
        new RenderState(*this, model, drawn, snapshot(), shader, surface.get(), lights, needsClipping, user));
    return checked;
  }
  SimpleLightList* lit = pipelineLights(lights);
  auto* list = static_cast<LightListImpl*>(lights);
  // The shadow record is an addition: the model is still drawn below. shadows_ is null when the
  // device makes no shadow buffer.
  if (list && list->nonShadowingList() && (drawn->castsShadows() || drawn->receivesShadows()) && shadows_ &&
      !(drawn->checkDevice() & kFailureBit)) {
    shadows_->add(
        new RenderState(*this, model, drawn, snapshot(), shader, surface.get(), lights, needsClipping, user));
    // A receiver is drawn now with this shorter list in place of the full one; a model that only
    // casts keeps the full list.
    if (drawn->receivesShadows()) lit = list->nonShadowingList();
  }
  const bool unclipped = clipping_ && !needsClipping;
  // Goes to the device directly so that clipping_ stays true. The renderer's own disable would
  // clear it, and the next drawModel would skip its bounds test.
  if (unclipped) device_->disable(kClipping);
  const unsigned int result = drawn->render(shader, surface.get(), lit, user);
  if (unclipped) device_->enable(kClipping);
  return result;
}

unsigned int RendererImpl::drawDynamicModel(DynamicModel* model, Shader* shader, Material* material,
                                            LightList* lights, void* user) {
  if (!device_) return 0;
  auto* drawn = static_cast<DynamicModelImpl*>(model);
  Utils::MemoryColor color(kRendererColor);
  const Utils::Ref<Material> surface = overridden(material);
  if (deferred(shader)) {
    // There is no bounds test for dynamic models, so the record always asks for clipping. The draw
    // and primitive counters are left alone too.
    current_->queue()->add(new RenderState(*this, model, drawn, snapshot(), shader, surface.get(), lights, true, user));
  } else {
    drawn->render(shader, surface.get(), pipelineLights(lights), user);
  }
  return 0;
}

void RendererImpl::flush() {
  device_->flush();
  if (!current_) return;
  Utils::MemoryColor color(kRendererColor);
  WorldToWindow* now = snapshot();
  // Made before any record is applied, so it holds the ambient colour and the model and texture
  // matrices of this moment. It has no renderable and serves only to restore.
  const Utils::Ref<RenderState> neutral =
      new RenderState(*this, nullptr, nullptr, now, nullptr, nullptr, nullptr, true, nullptr);
  // Passed on by reference through both passes, so each record can tell which snapshot was applied
  // last.
  int generation = now->generation();
  if (shadows_) shadows_->render(generation);
  current_->queue()->flush(generation);
  // Sets the snapshot again only if a record moved the generation, and leaves clipping enabled.
  neutral->apply(*this, generation, true);
}

}  // namespace Draw
