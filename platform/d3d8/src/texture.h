// A mipmapped texture of a device: its levels are surfaces in memory (level 0 the largest), copied into a GL
// texture of the device's context when a draw samples it after they changed. Render-target and depth-stencil
// textures have one level whose pixels live in the GL texture only: they are drawn into through framebuffer
// objects. Default-pool textures count their bytes against the adapter's video memory.
#pragma once

#include <memory>
#include <vector>

#include "d3d8/d3d8.h"
#include "layer.h"
#include "resources.h"

namespace D3D8Layer {

class Texture final : public Counted<IDirect3DTexture8> {
 public:
  // How the GL texture is sampled.
  struct Sampling {
    int minFilter;
    int magFilter;
    int wrapS;
    int wrapT;
    int baseLevel;
    int maxLevel;
    float border[4];
  };

  // Levels must be 1 to fullChain; the caller has checked the format and the usage.
  Texture(std::shared_ptr<DeviceLink> link, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
          D3DPOOL pool);
  ~Texture() override;

  // The levels from width x height down to 1 x 1.
  static UINT fullChain(UINT width, UINT height);
  static uint64_t bytesOf(UINT width, UINT height, UINT levels, D3DFORMAT format);

  HRESULT GetDevice(IDirect3DDevice8** device) override;
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
  DWORD GetLevelCount() override { return static_cast<DWORD>(levels_.size()); }
  HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
  HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface8** surface) override;
  HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect(UINT level) override;

  D3DPOOL pool() const { return pool_; }
  D3DFORMAT format() const { return format_; }
  UINT levels() const { return static_cast<UINT>(levels_.size()); }
  bool isRenderTarget() const { return usage_ & D3DUSAGE_RENDERTARGET; }
  bool isDepthStencil() const { return usage_ & D3DUSAGE_DEPTHSTENCIL; }
  void levelChanged(UINT level) { changed_[level] = true; }
  // Binds the GL texture to the active unit, copying the levels that changed first. The context is current.
  void bind();
  // The GL texture, its storage made (the context is current).
  uint32_t glName();
  // Sets the sampling of the texture bound to the active unit, passing GL only what differs from what it holds.
  void setSampling(const Sampling& sampling);

 private:
  void upload(UINT level);
  void allocateTargetStorage();

  std::shared_ptr<DeviceLink> link_;
  std::vector<Surface*> levels_;
  std::vector<bool> changed_;
  DWORD usage_;
  D3DFORMAT format_;
  D3DPOOL pool_;
  uint64_t bytes_;
  uint32_t name_;
  bool targetStorage_;
  Sampling sampling_;
  bool samplingKnown_;
};

}  // namespace D3D8Layer
