// The renderer's texture: the display texture that the device made, or that a render-to-texture target shows,
// with the renderer's count of locked levels, the priority last sent and whether its pixels carry alpha.
#pragma once

#include "asset.h"
#include "jdraw/display_texture.h"
#include "jdraw/texture.h"

namespace Draw {

class RendererImpl;

class TextureImpl final : public Texture, public Asset {
 public:
  // Not an asset of the renderer: textures go only with their holders.
  TextureImpl(RendererImpl* renderer, DisplayTexture* display, bool hasAlpha);
  ~TextureImpl() override;

  Renderer* renderer() override;
  int levels() override;
  unsigned int levelCount() override;
  void setPriority(int priority) override;
  Image::Pixmap* lockLevel(unsigned int level) override;
  void unlockLevel(unsigned int level) override;
  int requestLevels(unsigned int count) override;
  Utils::Ref<Image::Pixmap> readTopLevel() override;
  void setLevels(unsigned int level, Image::Pixmap* pixmap) override;

  unsigned int references() const override { return refCount(); }
  DisplayTexture* display() const { return display_.get(); }
  bool hasAlpha() const { return hasAlpha_; }

 private:
  RendererImpl* renderer_;
  Utils::Ref<DisplayTexture> display_;
  int priority_;
  bool hasAlpha_;
};

}  // namespace Draw
