// An off-screen render target of the Direct3D 8 device that is also a texture: drawn into as a buffer, sampled
// as a texture, its picture read back into a pixmap. Its colour texture and depth surface are device memory of
// the residency set, made at the first activation, halved under memory pressure and lost with the device.
#pragma once

#include <cstdint>

#include "d3d8/d3d8.h"
#include "jdisplaydx8/buffer.h"
#include "jdisplaydx8/export.h"
#include "jdraw/managed_texture.h"
#include "jimage/format.h"

namespace Draw {

class JDISPLAYDX8_API DX8TextureBuffer final : public DX8Buffer, public ManagedTexture {
 public:
  // Colour 2 of the general allocator counts the device bytes of render targets.
  static constexpr int kMemoryColor = 2;

  // 16-bit colour and depth when the adapter renders to R5G6B5 textures, else 32-bit colour with 24-bit depth
  // and stencil; pixels read back are converted into `format`.
  DX8TextureBuffer(DX8DisplayDevice* device, unsigned int width, unsigned int height, Image::Format* format);
  ~DX8TextureBuffer() override;

  // DisplayBuffer and DX8Buffer.
  OSWindow* osDevice() override { return nullptr; }
  void texture(Utils::Ref<DisplayTexture>& out) override { out = this; }
  void setFullScreen(bool /*fullScreen*/) override {}
  void resize(unsigned int width, unsigned int height) override;
  bool present() override { return false; }
  void restore() override {}
  void activate() override;
  HWND windowHandle() override { return nullptr; }

  // DisplayTexture and ManagedTexture.
  unsigned int levelCount() override { return 1; }
  unsigned int mipLevelCount() override { return 1; }
  void setPriority(unsigned int priority) override { priority_ = priority; }
  Image::Pixmap* lockLevel(unsigned int /*level*/) override { return nullptr; }
  unsigned int unlockLevel(unsigned int /*level*/) override { return kDriverFailure; }
  unsigned int addLevels(unsigned int /*count*/) override { return kRefused; }
  // The picture, its bottom row first.
  void readTopLevel(Utils::Ref<Image::Pixmap>& out) override;
  void release() override;
  bool allocate() override;
  bool allocateGrown(unsigned int /*extraLevels*/) override { return false; }
  bool reduce() override;
  unsigned int byteSize() override { return bytesPerPixel_ * width_ * height_ * 2; }
  unsigned int priority() override { return priority_; }
  void activate(unsigned int stage, unsigned int addressing) override;
  void deactivate(unsigned int /*stage*/) override {}
  unsigned int initialLevelCount() override { return 1; }

  D3DFORMAT colorFormat() const { return colorFormat_; }
  D3DFORMAT depthFormat() const { return depthFormat_; }
  Image::Format* sourceFormat() const { return sourceFormat_.get(); }
  unsigned int bytesPerPixel() const { return bytesPerPixel_; }
  IDirect3DTexture8* colorTexture() const { return texture_; }

 private:
  bool resident();

  IDirect3DTexture8* texture_;
  IDirect3DSurface8* surface_;
  IDirect3DSurface8* depthSurface_;
  uint32_t priority_;
  D3DFORMAT colorFormat_;
  D3DFORMAT depthFormat_;
  Utils::Ref<Image::Format> sourceFormat_;
  Utils::Ref<Image::Format> destinationFormat_;
  uint8_t bytesPerPixel_;
};

}  // namespace Draw
