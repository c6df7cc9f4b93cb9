/*
 * Captures the renderer's state when a draw is recorded and puts it back when the draw finally
 * runs. The constructors read the renderer once; apply then goes through the renderer's own
 * setters, and render hands the kept shader, material and lights to the renderable. Since render
 * sets no state itself, apply has to come first.
 */
#include "render_state.h"

#include "light_impl.h"
#include "renderer_impl.h"

namespace Draw {

WorldToWindow::WorldToWindow(RendererImpl& renderer, int generation)
    : buffer_(renderer.current()), viewport_(buffer_->top()), aspect_(true), generation_(generation) {
  renderer.getMatrix(kViewMatrix, camera_);
  renderer.getMatrix(kProjectionMatrix, projection_);
}

void WorldToWindow::apply(RendererImpl& renderer) const {
  // The boxes go back before the buffer is made current, because setBuffer returns early for a
  // buffer that is current already and otherwise sends whatever top entry it finds.
  buffer_->setViewport(viewport_.viewport, aspect_);
  buffer_->setClip(viewport_.clip);
  renderer.setBuffer(buffer_);
  renderer.setMatrix(kViewMatrix, camera_);
  renderer.setMatrix(kProjectionMatrix, projection_);
}

RenderState::RenderState(RendererImpl& renderer, Utils::Object* model, Renderable* renderable,
                         WorldToWindow* snapshot, Shader* shader, Material* material, LightList* lights,
                         bool needsClipping, void* user)
    : ambient_(renderer.ambient()), lightingOptions_(0), fogColor_(0), fogStart_(0), fogEnd_(0),
      needsClipping_(needsClipping), usesPalette_(renderable && renderable->usesPalette()), model_(model),
      renderable_(renderable), shader_(shader), material_(material), lights_(lights), user_(user),
      snapshot_(snapshot) {
  if (lights) {
    lightingOptions_ = renderer.lightingOptions();
    fogColor_ = renderer.fogColor();
    fogStart_ = renderer.fogStart();
    fogEnd_ = renderer.fogEnd();
  }
  if (usesPalette_) {
    // The renderer keeps the option at most the palette's size.
    const unsigned int count = renderer.renderOption();
    // With at most 256 entries i ends at 255, so the cast loses nothing. Handles are copied, not
    // the matrices behind them.
    for (unsigned int i = 0; i < count; ++i) palette_.push_back(renderer.paletteMatrix(static_cast<unsigned char>(i)));
  }
  renderer.getMatrix(kModelMatrix, modelMatrix_);
  renderer.getMatrix(kTextureMatrix, textureMatrix_);
}

void RenderState::apply(RendererImpl& renderer, int& generation, bool full) const {
  if (full) {
    // Two records in a row under one view share a generation, so the second skips the snapshot.
    if (generation != snapshot_->generation()) {
      snapshot_->apply(renderer);
      generation = snapshot_->generation();
    }
    if (needsClipping_) {
      renderer.enable(kClipping);
    } else {
      renderer.disable(kClipping);
    }
  }
  renderer.setAmbient(ambient_);
  // Without lights these fields still hold the constructor's zeros, which must not overwrite the
  // renderer's values.
  if (lights_) {
    renderer.setLightingOptions(lightingOptions_);
    renderer.setFogColor(fogColor_);
    renderer.setFogStart(fogStart_);
    renderer.setFogEnd(fogEnd_);
  }
  for (size_t i = 0; i < palette_.size(); ++i) {
    renderer.setPaletteMatrix(static_cast<unsigned char>(i), palette_[i]);
  }
  renderer.setMatrix(kModelMatrix, modelMatrix_);
  renderer.setMatrix(kTextureMatrix, textureMatrix_);
}

unsigned int RenderState::render(bool withLights, LightList* otherLights) const {
  if (!renderable_) return 0;
  SimpleLightList* lights = nullptr;
  if (withLights && lights_) {
    // Another list counts only when the record has lights of its own.
    LightList* chosen = otherLights ? otherLights : lights_.get();
    lights = static_cast<LightListImpl*>(chosen)->pipelineList();
  }
  return renderable_->render(shader_.get(), material_.get(), lights, user_);
}

}  // namespace Draw
