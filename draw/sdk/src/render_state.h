// What a deferred or shadowed draw needs to run later. A WorldToWindow is a snapshot of the camera, the
// projection and the render target's top viewport entry, shared by every record made under one view; a
// RenderState is one recorded draw with the renderer state it depends on, applied again before it draws.
#pragma once

#include <vector>

#include "buffer_impl.h"
#include "jdraw/light.h"
#include "jdraw/renderable.h"
#include "jdraw/shader.h"
#include "jmaths/color.h"
#include "jmaths/matrix4f.h"
#include "jutils/object.h"

namespace Draw {

class RendererImpl;

class WorldToWindow : public Utils::Object {
 public:
  // The view and projection stacks' tops and the current buffer with its top entry.
  WorldToWindow(RendererImpl& renderer, int generation);

  // The buffer's top entry and the renderer's target, camera and projection become the snapshot's again.
  void apply(RendererImpl& renderer) const;
  int generation() const { return generation_; }

 private:
  Maths::Matrix4f camera_;
  Maths::Matrix4f projection_;
  BufferImpl* buffer_;
  ViewportEntry viewport_;
  bool aspect_;
  int generation_;
};

class RenderState : public Utils::Object {
 public:
  // The model (a Draw::Model or Draw::DynamicModel) and every argument are kept counted; the renderer's ambient
  // colour, the lighting and fog state of a draw with lights, the palette of a renderable that uses it and the
  // model and texture matrices are captured now.
  RenderState(RendererImpl& renderer, Utils::Object* model, Renderable* renderable, WorldToWindow* snapshot,
              Shader* shader, Material* material, LightList* lights, bool needsClipping, void* user);

  // Full: the snapshot too when the generation last applied differs (the generation follows), and the device's
  // clipping as the record needs it.
  void apply(RendererImpl& renderer, int& generation, bool full) const;
  // Without lights, or with the record's own, or with another list in their place; the renderable's result.
  unsigned int render(bool withLights, LightList* otherLights) const;

  Renderable* renderable() const { return renderable_; }
  Shader* shader() const { return shader_.get(); }
  LightList* lights() const { return lights_.get(); }

 private:
  Maths::Vec3<float> ambient_;
  unsigned int lightingOptions_;
  Maths::Color4b fogColor_;
  float fogStart_;
  float fogEnd_;
  bool needsClipping_;
  bool usesPalette_;
  Utils::Ref<Utils::Object> model_;
  Renderable* renderable_;
  Utils::Ref<Shader> shader_;
  Utils::Ref<Material> material_;
  Utils::Ref<LightList> lights_;
  void* user_;
  std::vector<unsigned short> palette_;
  Maths::Matrix4f modelMatrix_;
  Maths::Matrix4f textureMatrix_;
  Utils::Ref<WorldToWindow> snapshot_;
};

}  // namespace Draw
