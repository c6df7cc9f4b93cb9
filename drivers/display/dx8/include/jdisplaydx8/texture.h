// The texture of the Direct3D 8 device. Its pixels live in system-memory surfaces, one per level (level i is
// 2^i pixels square, counted from the smallest), filled through lockLevel and unlockLevel; a default-pool
// Direct3D texture exists only while the residency set holds the texture, and the levels that changed are
// copied into it when the texture is next bound. It grows by larger levels within a per-frame time budget and
// shrinks when memory runs short; the system levels survive a device reset.
#pragma once

#include <cstdint>
#include <vector>

#include "d3d8/d3d8.h"
#include "jdisplaydx8/export.h"
#include "jdraw/driver_types.h"
#include "jdraw/managed_texture.h"
#include "jimage/format.h"
#include "jimage/pixmap.h"

namespace Draw {

class DX8DisplayDevice;
class DX8TextureCache;

class JDISPLAYDX8_API DX8Texture final : public ManagedTexture {
 public:
  // Textures hold at most this many levels (2048 pixels square).
  static constexpr unsigned int kMaxLevels = 12;

  // The Direct3D format and the stored pixel type of a texture of pixel type `type` (0 to 13), with or
  // without 16-bit textures (device feature 8).
  struct FormatChoice {
    D3DFORMAT direct3D;
    Image::Format::Type stored;
  };
  static FormatChoice formatFor(unsigned int type, bool sixteenBit);
  // Pixels of a full chain of `levels` levels: the sum of 4^i below it.
  static uint32_t chainPixels(unsigned int levels);

  DX8Texture(DX8DisplayDevice* device, unsigned int levels, Image::Format* format, TexturePurpose purpose);
  ~DX8Texture() override;

  // DisplayTexture.
  unsigned int levelCount() override { return levelCount_; }
  unsigned int mipLevelCount() override { return levelCount_; }
  void setPriority(unsigned int priority) override;
  Image::Pixmap* lockLevel(unsigned int level) override;
  unsigned int unlockLevel(unsigned int level) override;
  unsigned int addLevels(unsigned int count) override;
  void readTopLevel(Utils::Ref<Image::Pixmap>& out) override;

  // ManagedTexture.
  void release() override;
  bool allocate() override;
  bool allocateGrown(unsigned int extraLevels) override;
  bool reduce() override;
  unsigned int byteSize() override { return bytesPerPixel_ * chainPixels(levelCount_); }
  unsigned int priority() override { return priority_; }
  void activate(unsigned int stage, unsigned int addressing) override;
  void deactivate(unsigned int stage) override;
  unsigned int initialLevelCount() override { return initialLevelCount_; }

  D3DFORMAT direct3DFormat() const { return format_; }
  Image::Format* pixelFormat() const { return pixelFormat_.get(); }
  unsigned int missingLevels() const { return missing_; }
  unsigned int dirtyLevels() const { return dirtyCount_; }
  unsigned int systemLevels() const { return static_cast<unsigned int>(levels_.size()); }
  IDirect3DTexture8* videoTexture() const { return video_; }

 private:
  struct Level {
    IDirect3DSurface8* surface;
    bool dirty;
    bool locked;
    // Dropped by reduce while locked or out of sequence: its unlock marks nothing.
    bool stale;
    // The pixmap over the locked memory, kept until the unlock.
    Utils::Ref<Image::Pixmap> pixels;
  };

  bool resident();
  void createSystemLevels(unsigned int first, unsigned int count);
  void releaseLevel(Level& level);
  void markAllDirty();
  void clearDirty(unsigned int level);
  void trim();
  void changeLevelCount(unsigned int count);
  void upload(bool all);
  void logNotResident();

  DX8TextureCache* cache_;
  DX8DisplayDevice* device_;
  IDirect3DTexture8* video_;
  IDirect3DTexture8* grown_;
  std::vector<Level> levels_;
  uint8_t initialLevelCount_;
  uint8_t levelCount_;
  uint8_t bytesPerPixel_;
  uint8_t missing_;
  uint32_t dirtyCount_;
  D3DFORMAT format_;
  Utils::Ref<Image::Format> pixelFormat_;
  TexturePurpose purpose_;
  uint32_t priority_;
};

}  // namespace Draw
