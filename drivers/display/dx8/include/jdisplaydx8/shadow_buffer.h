// Shadow buffers of the Direct3D 8 device: render targets that keep only depth, whose depth texture is then
// sampled as a projected shadow map (camera-space positions taken through the light's matrix and the bias
// matrix, the depth compared there). DX8ShadowBuffer is the face the device knows; DX8ShadowBufferV1 keeps an
// A8R8G8B8 colour texture beside a D24S8 depth texture. Both live in the residency set like textures.
#pragma once

#include <cstdint>

#include "d3d8/d3d8.h"
#include "jdisplaydx8/buffer.h"
#include "jdisplaydx8/export.h"
#include "jdraw/managed_texture.h"
#include "jmaths/matrix4f.h"

namespace Draw {

class JDISPLAYDX8_API DX8ShadowBuffer : public DX8Buffer, public ManagedTexture {
 public:
  // Maps light clip space (x and y from -1 to 1) to shadow-map coordinates (0 to 1, y downwards) and depth to
  // the 24-bit range, a little nearer.
  static Maths::Matrix4f biasMatrix();

  DX8ShadowBuffer(DX8DisplayDevice* device, unsigned int width, unsigned int height);

  // DisplayBuffer and DX8Buffer.
  OSWindow* osDevice() override { return nullptr; }
  void texture(Utils::Ref<DisplayTexture>& out) override { out = this; }
  void setFullScreen(bool /*fullScreen*/) override {}
  void resize(unsigned int width, unsigned int height) override;
  bool present() override { return false; }
  void restore() override {}
  HWND windowHandle() override { return nullptr; }
  // Device bytes of a pixel, colour and depth.
  virtual unsigned int bytesPerPixel() = 0;

  // DisplayTexture and ManagedTexture.
  unsigned int levelCount() override { return 1; }
  unsigned int mipLevelCount() override { return 1; }
  void setPriority(unsigned int priority) override { priority_ = priority; }
  unsigned int priority() override { return priority_; }
  Image::Pixmap* lockLevel(unsigned int /*level*/) override { return nullptr; }
  unsigned int unlockLevel(unsigned int /*level*/) override { return kDriverFailure; }
  unsigned int addLevels(unsigned int /*count*/) override { return kRefused; }
  void readTopLevel(Utils::Ref<Image::Pixmap>& out) override { out = nullptr; }
  bool allocateGrown(unsigned int /*extraLevels*/) override { return false; }
  unsigned int initialLevelCount() override { return 1; }

 protected:
  bool resident();

  uint32_t priority_;
};

class JDISPLAYDX8_API DX8ShadowBufferV1 final : public DX8ShadowBuffer {
 public:
  DX8ShadowBufferV1(DX8DisplayDevice* device, unsigned int width, unsigned int height);
  ~DX8ShadowBufferV1() override;

  // As the render target: only depth is written.
  void activate() override;
  unsigned int bytesPerPixel() override { return 8; }

  void release() override;
  bool allocate() override;
  // Halves the size, down to 2 x 2 as texture buffers stop.
  bool reduce() override;
  unsigned int byteSize() override { return 8 * width_ * height_; }
  // As the shadow map: the depth texture compared at the camera-space positions taken through the stage's
  // texture matrix, lit outside the map.
  void activate(unsigned int stage, unsigned int addressing) override;
  void deactivate(unsigned int stage) override;

  IDirect3DTexture8* depthTexture() const { return depthTexture_; }

 private:
  IDirect3DTexture8* colorTexture_;
  IDirect3DTexture8* depthTexture_;
  IDirect3DSurface8* colorSurface_;
  IDirect3DSurface8* depthSurface_;
  D3DFORMAT depthFormat_;
};

}  // namespace Draw
