// The renderer's shadow pass. Records of draws lit by shadow-casting lights are collected per light; at flush
// each light in turn renders its casters into the 512 x 512 shadow buffer from its own view, binds that map
// with the projection from camera space into the light's clip space, and draws its receivers lit by it alone.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "buffer_impl.h"
#include "jmaths/maths_manager.h"
#include "light_impl.h"
#include "render_state.h"

namespace Draw {

class RendererImpl;

class ShadowMapRenderer {
 public:
  static constexpr unsigned int kShadowSize = 512;

  // Null when the device makes no shadow buffer.
  static std::unique_ptr<ShadowMapRenderer> create(RendererImpl& renderer);
  ~ShadowMapRenderer();
  ShadowMapRenderer(const ShadowMapRenderer&) = delete;
  ShadowMapRenderer& operator=(const ShadowMapRenderer&) = delete;

  // Files the record under every enabled shadow-casting light of its light list.
  void add(RenderState* record);
  // Renders every light's shadow map and receivers, the lights in the order they were made, and forgets the
  // records. generation is the snapshot last applied.
  void render(int& generation);

 private:
  struct LightRecords {
    Utils::Ref<LightImpl> light;
    std::vector<Utils::Ref<RenderState>> records;
  };

  ShadowMapRenderer(RendererImpl& renderer, BufferImpl* shadow, LightListImpl* lights);
  void renderLight(LightRecords& entry, int& generation);
  void renderCasters(const LightRecords& entry);
  void renderReceivers(const LightRecords& entry, int& generation);
  // The camera's world matrix times the light's view, times the light's projection.
  void composeShadowProjection();

  RendererImpl& renderer_;
  Utils::Ref<BufferImpl> shadow_;
  std::unique_ptr<LightListImpl> lights_;
  std::map<uint64_t, LightRecords> byLight_;
  JFastMaths::MatrixHandle lightCamera_;
  JFastMaths::MatrixHandle lightProjection_;
  JFastMaths::MatrixHandle lightView_;
  JFastMaths::MatrixHandle shadowProjection_;
};

}  // namespace Draw
