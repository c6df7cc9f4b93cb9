/*
 * Adds the light of shadow-casting lights to a picture that a first pass has drawn. Records wait
 * in byLight_, held by counted references, until render works through the map and empties it. For
 * each light, renderLight draws the casters into the shadow buffer, puts back the caller's buffer
 * and matrices, and only then composes the shadow projection and draws the receivers. The matrix
 * handles and the light list are scratch shared by the lights and overwritten on each turn, so one
 * light has to be finished before the next begins.
 */
#include "shadow_map_renderer.h"

#include "jdraw/display_device.h"
#include "jdraw/simple_light_list.h"
#include "renderer_impl.h"

namespace Draw {

namespace {

const unsigned int kClearAll = kClearTarget | kClearDepth | kClearStencil;

}  // namespace

std::unique_ptr<ShadowMapRenderer> ShadowMapRenderer::create(RendererImpl& renderer) {
  Utils::Ref<BufferImpl> shadow = BufferImpl::createShadowBuffer(&renderer, kShadowSize, kShadowSize);
  if (!shadow) return nullptr;
  SimpleLightList* list = nullptr;
  renderer.pipeline()->createLightList(&list);
  if (!list) return nullptr;
  // The new object takes its own reference to the buffer before the local one goes.
  return std::unique_ptr<ShadowMapRenderer>(new ShadowMapRenderer(renderer, shadow.get(), new LightListImpl(&renderer, list)));
}

ShadowMapRenderer::ShadowMapRenderer(RendererImpl& renderer, BufferImpl* shadow, LightListImpl* lights)
    : renderer_(renderer), shadow_(shadow), lights_(lights), lightCamera_(renderer.maths()->allocMatrix()),
      lightProjection_(renderer.maths()->allocMatrix()), lightView_(renderer.maths()->allocMatrix()),
      shadowProjection_(renderer.maths()->allocMatrix()) {}

// The handles go back to the renderer's maths manager, so the renderer has to outlive this object.
ShadowMapRenderer::~ShadowMapRenderer() {
  for (JFastMaths::MatrixHandle handle : {lightCamera_, lightProjection_, lightView_, shadowProjection_}) {
    renderer_.maths()->freeMatrix(handle);
  }
}

void ShadowMapRenderer::add(RenderState* record) {
  LightList* lights = record->lights();
  if (!lights) return;
  for (unsigned int i = 0; i < lights->count(); ++i) {
    auto* light = static_cast<LightImpl*>(lights->light(i));
    if (!light->castsShadows() || !light->enabled()) continue;
    // The map visits its keys in ascending order, which gives the lights a fixed order. A record
    // lit by two such lights is filed twice.
    LightRecords& entry = byLight_[light->sequence()];
    entry.light = light;
    entry.records.emplace_back(record);
  }
}

void ShadowMapRenderer::render(int& generation) {
  for (auto& byLight : byLight_) renderLight(byLight.second, generation);
  byLight_.clear();
}

void ShadowMapRenderer::renderLight(LightRecords& entry, int& generation) {
  JFastMaths::MathsManager* maths = renderer_.maths();
  Buffer* previous = renderer_.buffer();
  renderer_.setBuffer(shadow_.get());
  renderer_.clear(kClearAll);
  entry.light->shadowCamera(maths, lightCamera_);
  entry.light->shadowProjection(renderer_, lightProjection_);
  renderer_.pushMatrixHandle(kViewMatrix, lightCamera_);
  renderer_.pushMatrixHandle(kProjectionMatrix, lightProjection_);
  // This has to happen while the light's camera is pushed; after popMatrix the view handle no
  // longer describes the light.
  maths->loadMatrix(renderer_.viewHandle());
  maths->storeMatrix(lightView_);
  const bool clipping = renderer_.clipping();
  renderer_.enable(kClipping);
  renderCasters(entry);
  // renderCasters ends with clipping on, so it needs changing back only when the caller had it
  // off.
  if (!clipping) renderer_.disable(kClipping);
  renderer_.popMatrix(kViewMatrix);
  renderer_.popMatrix(kProjectionMatrix);
  renderer_.setBuffer(previous);
  // The matrices are popped first because this step reads the view matrix of the viewing camera,
  // not the light's.
  composeShadowProjection();
  renderer_.device()->setShadowBuffer(shadow_->display(), 0, shadowProjection_);
  lights_->add(entry.light.get());
  const Maths::Color4b fog = renderer_.fogColor();
  renderReceivers(entry, generation);
  renderer_.setFogColor(fog);
  // Empties the list again, so that the next light's receivers are not lit by this one too.
  lights_->remove(entry.light.get());
  renderer_.device()->setShadowBuffer(nullptr, 0, 0);
}

void ShadowMapRenderer::renderCasters(const LightRecords& entry) {
  int unused = 0;
  for (const Utils::Ref<RenderState>& record : entry.records) {
    Renderable* renderable = record->renderable();
    if (!renderable || !renderable->castsShadows()) continue;
    record->apply(renderer_, unused, false);
    int inside = 1;
    if (renderable->hasBounds()) {
      // The box is classified after apply because the call gets only the box and takes the rest
      // from the renderer. 0 skips the caster and 2 draws it with clipping off; otherwise clipping
      // stays on, as it does for a renderable without bounds.
      inside = renderer_.classifyBox(*renderable->renderBounds());
      if (inside == 0) continue;
      if (inside == 2) renderer_.disable(kClipping);
    }
    record->render(false, nullptr);
    if (inside == 2) renderer_.enable(kClipping);
  }
}

void ShadowMapRenderer::composeShadowProjection() {
  JFastMaths::MathsManager* maths = renderer_.maths();
  Maths::Matrix4f camera, lightView, lightProjection;
  renderer_.getMatrix(kViewMatrix, camera);
  maths->loadMatrix(lightView_);
  maths->getMatrix(lightView);
  maths->loadMatrix(lightProjection_);
  maths->getMatrix(lightProjection);
  // The maths manager works on one current matrix, which each loadMatrix replaces, so the factors
  // were copied out before the product is built here.
  maths->setMatrix(camera);
  maths->multMatrix(lightView);
  maths->multMatrix(lightProjection);
  maths->storeMatrix(shadowProjection_);
}

void ShadowMapRenderer::renderReceivers(const LightRecords& entry, int& generation) {
  for (const Utils::Ref<RenderState>& record : entry.records) {
    Renderable* renderable = record->renderable();
    if (!renderable || !renderable->receivesShadows()) continue;
    Shader* shader = record->shader();
    ShaderStage unchanged, lit;
    if (shader) {
      // One copy stays as it was, to restore the shader after the draw; the other is edited for
      // the added pass.
      shader->getStage(0, unchanged);
      shader->getStage(0, lit);
      // The destination blend factor "one": each light's pass adds to the picture.
      lit.second = kBlendOne;
      shader->setStage(0, lit);
    }
    record->apply(renderer_, generation, true);
    // Set after apply, so that the record's own state cannot replace it. Ambient light left on
    // here would be added again with each light.
    renderer_.setAmbient(Maths::Vec3<float>(0, 0, 0));
    // The first pass has blended the fog colour in already; an added pass fogs towards black, so that the sum
    // is the fogged sum of the lights.
    renderer_.setFogColor(Maths::Color4b(0u));
    record->render(true, lights_.get());
    if (shader) shader->setStage(0, unchanged);
  }
}

}  // namespace Draw
