/*
 * Keeps a square mip-mapped texture twice: as one system-memory surface per level, which callers
 * lock and fill, and as a video texture that can be thrown away and refilled. Level i is 2^i
 * pixels wide, so level 0 is the smallest, the reverse of Direct3D's order. Unlocking marks a
 * level dirty, and activate() makes the texture resident, copies what is needed and binds it. The
 * level count can grow through addLevels() or drop by one through reduce(), while missing_ counts
 * the largest levels not yet filled.
 */
#include "jdisplaydx8/texture.h"

#include <algorithm>
#include <cstring>

#include "jdisplaydx8/display_device.h"
#include "jdisplaydx8/frame_clock.h"
#include "jdisplaydx8/gloss_format.h"
#include "jdisplaydx8/texture_cache.h"
#include "jutils/log.h"

namespace Draw {

namespace {

const char kTextureSource[] = "drivers/display/dx8/dxtexturesysmem";

int textureCacheCategory() {
  static const int category = Utils::Log::theLog()->getCategory("textureCache");
  return category;
}

// Rows: 16-bit textures off, on.
const DX8Texture::FormatChoice kFormats[14][2] = {
    // Type 0 names no pixel format: such textures keep the memory image of D3DFMT_A8R8G8B8.
    {{D3DFMT_A8R8G8B8, Image::Format::Bgra8888}, {D3DFMT_A8R8G8B8, Image::Format::Bgra8888}},
    {{D3DFMT_R5G6B5, Image::Format::Bgr565}, {D3DFMT_R5G6B5, Image::Format::Bgr565}},
    {{D3DFMT_A1R5G5B5, Image::Format::Bgra5551}, {D3DFMT_A1R5G5B5, Image::Format::Bgra5551}},
    {{D3DFMT_A4R4G4B4, Image::Format::Bgra4444}, {D3DFMT_A4R4G4B4, Image::Format::Bgra4444}},
    {{D3DFMT_A8R8G8B8, Image::Format::Bgra8888}, {D3DFMT_R5G6B5, Image::Format::Bgr565}},
    {{D3DFMT_A8R8G8B8, Image::Format::Bgra8888}, {D3DFMT_A4R4G4B4, Image::Format::Bgra4444}},
    {{D3DFMT_R5G6B5, Image::Format::Bgr565}, {D3DFMT_R5G6B5, Image::Format::Bgr565}},
    {{D3DFMT_A1R5G5B5, Image::Format::Bgra5551}, {D3DFMT_A1R5G5B5, Image::Format::Bgra5551}},
    {{D3DFMT_A4R4G4B4, Image::Format::Bgra4444}, {D3DFMT_A4R4G4B4, Image::Format::Bgra4444}},
    {{D3DFMT_A8R8G8B8, Image::Format::Bgra8888}, {D3DFMT_R5G6B5, Image::Format::Bgr565}},
    {{D3DFMT_A8R8G8B8, Image::Format::Bgra8888}, {D3DFMT_A4R4G4B4, Image::Format::Bgra4444}},
    {{D3DFMT_A8R8G8B8, Image::Format::Bgra8888}, {D3DFMT_R5G6B5, Image::Format::Bgr565}},
    {{D3DFMT_A8R8G8B8, Image::Format::Bgra8888}, {D3DFMT_A4R4G4B4, Image::Format::Bgra4444}},
    {{D3DFMT_A8R8G8B8, Image::Format::Bgra8888}, {D3DFMT_A4R4G4B4, Image::Format::Bgra4444}},
};

// The sum of 4^i for i below the index.
const uint32_t kChainPixels[DX8Texture::kMaxLevels + 1] = {0,     1,      5,      21,      85,      341,    1365,
                                                           5461,  21845,  87381,  349525,  1398101, 5592405};

D3DTEXTUREADDRESS addressOf(bool clamp) { return clamp ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP; }

}  // namespace

// Types from 14 up use the row of type 0.
DX8Texture::FormatChoice DX8Texture::formatFor(unsigned int type, bool sixteenBit) {
  return kFormats[type < 14 ? type : 0][sixteenBit ? 1 : 0];
}

// Pixels in the smallest levels together: three levels hold 1 + 4 + 16 = 21.
uint32_t DX8Texture::chainPixels(unsigned int levels) { return kChainPixels[std::min(levels, kMaxLevels)]; }

DX8Texture::DX8Texture(DX8DisplayDevice* device, unsigned int levels, Image::Format* format, TexturePurpose purpose)
    : cache_(&device->textureCache()), device_(device), video_(nullptr), grown_(nullptr),
      initialLevelCount_(static_cast<uint8_t>(std::min(levels, kMaxLevels))), levelCount_(initialLevelCount_),
      bytesPerPixel_(0), missing_(levelCount_), dirtyCount_(0), format_(D3DFMT_A8R8G8B8), purpose_(purpose),
      priority_(0) {
  // A specular map ignores the format passed in. It takes one byte a pixel if the device can make
  // alpha textures and four otherwise, and pixelFormat_ must describe the same layout as format_.
  if (purpose_ == kSpecularMap) {
    const bool alphaTextures = device_->canMakeAlphaTextures();
    format_ = alphaTextures ? D3DFMT_A8 : D3DFMT_A8R8G8B8;
    pixelFormat_ = alphaTextures ? static_cast<Image::Format*>(new FormatSpecular2) : new FormatSpecular;
  } else {
    const FormatChoice choice = formatFor(format ? format->type() : Image::Format::None, device_->feature(kSixteenBitTextures));
    format_ = choice.direct3D;
    pixelFormat_ = Image::Format::create(choice.stored);
  }
  bytesPerPixel_ = static_cast<uint8_t>(pixelFormat_->depth() / 8);
  // Failure is only logged: the system levels are still made, so the texture can be filled, and
  // activate() tries again for residence.
  if (!cache_->makeResident(this, true)) logNotResident();
  createSystemLevels(0, levelCount_);
}

DX8Texture::~DX8Texture() {
  // Leaves the cache first, so that the cache does not hold a texture whose surfaces are gone.
  cache_->remove(this);
  if (video_) video_->Release();
  if (grown_) grown_->Release();
  for (Level& level : levels_) releaseLevel(level);
}

bool DX8Texture::resident() { return cache_->contains(this); }

void DX8Texture::logNotResident() {
  Utils::Log::theLog()->print(Utils::MessageClass::Error, textureCacheCategory(), -3, kTextureSource, __LINE__,
                              "Couldn't create texture");
}

void DX8Texture::setPriority(unsigned int priority) {
  // Taken out and put back around the change, so that the priority never changes while the cache
  // holds the texture.
  if (resident()) {
    cache_->remove(this);
    priority_ = priority;
    cache_->insert(this);
  } else {
    priority_ = priority;
  }
  trim();
}

Image::Pixmap* DX8Texture::lockLevel(unsigned int level) {
  // A level whose record was never made (its surface could not be created) cannot be locked.
  if (level >= levelCount_ || level >= levels_.size() || !levels_[level].surface || levels_[level].locked) {
    return nullptr;
  }
  Level& record = levels_[level];
  D3DLOCKED_RECT locked{};
  if (device_->check(record.surface->LockRect(&locked, nullptr, 0), "lockLevel")) return nullptr;
  record.locked = true;
  const unsigned int side = 1u << level;
  // The pixmap points straight into the locked surface, so its pixels are valid only until
  // unlockLevel(). The pitch is passed on because rows may be longer than the visible pixels.
  record.pixels = new Image::Pixmap(side, side, static_cast<unsigned int>(locked.Pitch), locked.pBits,
                                    pixelFormat_.get());
  return record.pixels.get();
}

unsigned int DX8Texture::unlockLevel(unsigned int level) {
  if (level >= levels_.size() || !levels_[level].surface || !levels_[level].locked) return kDriverFailure;
  Level& record = levels_[level];
  if (device_->check(record.surface->UnlockRect(), "unlockLevel")) return kDriverFailure;
  record.locked = false;
  record.pixels = nullptr;
  // A stale level lies above the present top, where the sum below would fall under zero, so its
  // pixels are simply ignored.
  if (record.stale) return 0;
  // Filling a level counts all smaller ones as filled, so levels should be filled from the
  // smallest up. With 8 levels all missing this gives -1; unlocking level 5 then sets missing_ to
  // 8 - 1 - 5 = 2.
  const int highestFilled = int{levelCount_} - 1 - int{missing_};
  if (static_cast<int>(level) > highestFilled) missing_ = static_cast<uint8_t>(levelCount_ - 1u - level);
  if (!record.dirty) {
    record.dirty = true;
    ++dirtyCount_;
  }
  return 0;
}

// A copy of the largest level, its rows as lockLevel gives them; the level is left unlocked and unchanged.
void DX8Texture::readTopLevel(Utils::Ref<Image::Pixmap>& out) {
  out = nullptr;
  if (levelCount_ == 0 || levelCount_ > levels_.size()) return;
  Level& top = levels_[levelCount_ - 1u];
  if (!top.surface || top.locked) return;
  D3DLOCKED_RECT locked{};
  if (device_->check(top.surface->LockRect(&locked, nullptr, 0), "readTopLevel")) return;
  const unsigned int side = 1u << (levelCount_ - 1u);
  Utils::Ref<Image::Pixmap> copy = new Image::Pixmap(side, side, pixelFormat_.get());
  if (copy->data()) {
    // Copied row by row, as the two strides may differ.
    for (unsigned int y = 0; y < side; ++y) {
      std::memcpy(static_cast<uint8_t*>(copy->data()) + std::size_t{y} * copy->stride(),
                  static_cast<const uint8_t*>(locked.pBits) + std::size_t{y} * static_cast<unsigned int>(locked.Pitch),
                  std::size_t{side} * bytesPerPixel_);
    }
  }
  device_->check(top.surface->UnlockRect(), "readTopLevel");
  out = copy;
}

// Answers kNotNow when upload time or room is lacking and kRefused when the texture's own state
// forbids growth: unfilled levels, the maximum reached, or priority 2 with levels held. The time
// spent is charged to the device on both paths past these checks.
unsigned int DX8Texture::addLevels(unsigned int count) {
  if (!device_->uploadTimeLeft()) return kNotNow;
  if ((priority_ == 2 && levelCount_ > 0) || missing_ > 0 || levelCount_ >= kMaxLevels) return kRefused;
  DX8FrameClock* clock = DX8FrameClock::current();
  const double start = clock->now();
  const unsigned int levels = levelCount_;
  // Asks for fewer levels until room is found. From 5 levels with 3 more wanted at 2 bytes a
  // pixel, it asks first for 21845 x 2 = 43690 bytes, then for 5461 x 2 = 10922.
  unsigned int extra = std::min(count, kMaxLevels - levels);
  while (extra > 0 && !cache_->makeRoomFor(this, extra, bytesPerPixel_ * chainPixels(levels + extra))) --extra;
  if (extra == 0) {
    device_->addUploadTime(static_cast<float>(clock->now() - start));
    return kNotNow;
  }
  // The larger video texture starts without pixels, so the old levels must all be copied again.
  // This runs before the count changes: the new levels have nothing to copy yet.
  markAllDirty();
  // Out of the cache while the size and the video texture change, and back in once both agree.
  if (resident()) cache_->remove(this);
  createSystemLevels(levels, extra);
  changeLevelCount(levels + extra);
  if (video_) video_->Release();
  // Takes over the texture that allocateGrown() left in grown_.
  video_ = grown_;
  grown_ = nullptr;
  cache_->insert(this);
  device_->addUploadTime(static_cast<float>(clock->now() - start));
  return kGrown;
}

void DX8Texture::release() {
  if (video_) video_->Release();
  if (grown_) grown_->Release();
  video_ = grown_ = nullptr;
  // Other priorities keep their system levels and can refill video memory later. Priority 2 gives
  // up everything, and its count of zero lets addLevels() start it anew.
  if (priority_ != 2) return;
  for (Level& level : levels_) releaseLevel(level);
  levels_.clear();
  levelCount_ = 0;
  missing_ = 0;
  dirtyCount_ = 0;
}

bool DX8Texture::allocate() {
  IDirect3DDevice8* d3d = device_->direct3DDevice();
  // An existing video texture counts as success; no device or no levels counts as failure.
  if (!d3d || levelCount_ == 0 || video_) return video_ != nullptr;
  // The side follows from the count: 9 levels give 256.
  const UINT side = 1u << (levelCount_ - 1u);
  return d3d->CreateTexture(side, side, levelCount_, 0, format_, D3DPOOL_DEFAULT, &video_) == S_OK;
}

// Leaves video_ alone, so the present texture stays usable until addLevels() swaps the two.
bool DX8Texture::allocateGrown(unsigned int extraLevels) {
  IDirect3DDevice8* d3d = device_->direct3DDevice();
  const unsigned int levels = levelCount_ + extraLevels;
  if (!d3d || levels == 0 || levels > kMaxLevels) return false;
  if (grown_) grown_->Release();
  grown_ = nullptr;
  const UINT side = 1u << (levels - 1u);
  return d3d->CreateTexture(side, side, levels, 0, format_, D3DPOOL_DEFAULT, &grown_) == S_OK;
}

bool DX8Texture::reduce() {
  if (levelCount_ < 2) return true;
  const bool hadVideo = video_ != nullptr;
  if (video_) video_->Release();
  video_ = nullptr;
  // Priority 2 gives up its system surfaces after upload, so a smaller video texture could not be
  // refilled from them; the whole texture goes instead.
  if (priority_ == 2) {
    release();
    return false;
  }
  // Both the index of the level dropped and the new count: with 9 levels, level 8 goes and 8
  // remain.
  const unsigned int largest = levelCount_ - 1u;
  changeLevelCount(largest);
  if (levels_.size() == largest + 1u && !levels_.back().locked) {
    releaseLevel(levels_.back());
    levels_.pop_back();
  } else if (levels_.size() > largest) {
    // A locked level cannot be released while the caller writes to it. It is marked stale and left
    // for trim() to remove after the unlock.
    levels_[largest].stale = true;
  }
  markAllDirty();
  return hadVideo ? allocate() : true;
}

// A texture with no level to show (none held, none filled yet, or no video memory for it) leaves its stage
// without a texture, which reads white, rather than with whatever was bound there before.
void DX8Texture::activate(unsigned int stage, unsigned int addressing) {
  IDirect3DDevice8* d3d = device_->direct3DDevice();
  if (!d3d) return;
  bool all = false;
  if (!resident()) {
    const bool madeResident = levelCount_ != 0 && cache_->makeResident(this, true);
    if (levelCount_ != 0 && !madeResident) logNotResident();
    if (!madeResident) {
      device_->check(d3d->SetTexture(stage, nullptr), "activate");
      return;
    }
    // The video texture may be new and empty, so every filled level is copied, dirty or not.
    all = true;
  }
  if (dirtyCount_ > 0 || all) upload(all);
  trim();
  // Decided after the upload step; with every level missing there is nothing to show.
  const bool filled = missing_ < levelCount_ && video_;
  device_->check(d3d->SetTexture(stage, filled ? video_ : nullptr), "activate");
  if (!filled) return;
  // Video level 0 is the largest, so its first missing_ levels have no pixels yet, and missing_ is
  // the most detailed level fit to be sampled.
  device_->setStageState(stage, 0, missing_);
  if (purpose_ == kColorMap || purpose_ == kSpecularMap) {
    device_->setStageState(stage, 1, D3DTEXF_LINEAR);
    device_->setStageState(stage, 2, D3DTEXF_LINEAR);
    device_->setStageState(stage, 3, D3DTEXF_LINEAR);
    device_->setStageState(stage, 4, 0);
  }
  // Any other addressing value leaves the stage's address modes as they were. kClampUWrapV clamps
  // u only, kWrapUClampV v only.
  if (addressing <= kWrapUClampV) {
    device_->setStageState(stage, 5, addressOf(addressing == kClamp || addressing == kClampUWrapV));
    device_->setStageState(stage, 6, addressOf(addressing == kClamp || addressing == kWrapUClampV));
  }
}

// Level i lands in the video texture's level n - 1 - i, the largest first there.
void DX8Texture::upload(bool all) {
  IDirect3DDevice8* d3d = device_->direct3DDevice();
  if (!video_) return;
  // The missing levels are the highest indices, so the filled ones are 0 up to this count.
  const unsigned int filled = levelCount_ - missing_;
  for (unsigned int i = 0; i < filled && i < levels_.size(); ++i) {
    Level& level = levels_[i];
    if (!(level.dirty || all) || !level.surface) continue;
    IDirect3DSurface8* target = nullptr;
    if (device_->check(video_->GetSurfaceLevel(levelCount_ - 1u - i, &target), "activate")) return;
    const bool failed = device_->check(d3d->CopyRects(level.surface, nullptr, 0, target, nullptr), "activate");
    // GetSurfaceLevel() added a reference; it is given back before the failure check so that both
    // outcomes release it.
    target->Release();
    if (failed) return;
    // Must follow the copy, since clearDirty() may release the system surface just read. After a
    // failure the remaining levels stay dirty for the next activate().
    if (!all) clearDirty(i);
  }
}

void DX8Texture::deactivate(unsigned int stage) {
  // Only a specular map is unbound; other textures stay on the stage until something else replaces
  // them.
  if (purpose_ != kSpecularMap || !resident()) return;
  device_->check(device_->direct3DDevice()->SetTexture(stage, nullptr), "deactivate");
}

void DX8Texture::createSystemLevels(unsigned int first, unsigned int count) {
  IDirect3DDevice8* d3d = device_->direct3DDevice();
  for (unsigned int i = first; i < first + count; ++i) {
    if (i < levels_.size()) {
      // A level kept because it was locked when reduce() dropped it is valid again, with its
      // surface.
      levels_[i].stale = false;
      continue;
    }
    IDirect3DSurface8* surface = nullptr;
    if (!d3d || device_->check(d3d->CreateImageSurface(1u << i, 1u << i, format_, &surface), "texture addLevels")) {
      // Stopping here leaves levels_ shorter than levelCount_, which is why other methods check
      // both before using a level.
      return;
    }
    levels_.push_back({surface, false, false, false, nullptr});
  }
}

void DX8Texture::releaseLevel(Level& level) {
  // The pixmap goes first, as it points into the surface's memory.
  level.pixels = nullptr;
  if (level.surface) level.surface->Release();
  level.surface = nullptr;
}

void DX8Texture::markAllDirty() {
  for (unsigned int i = 0; i < levelCount_ && i < levels_.size(); ++i) levels_[i].dirty = true;
  dirtyCount_ = levelCount_;
}

void DX8Texture::clearDirty(unsigned int level) {
  Level& record = levels_[level];
  if (record.dirty) {
    record.dirty = false;
    --dirtyCount_;
  }
  // From here on a priority 2 level exists only in video memory, and lockLevel() returns null for
  // it.
  if (priority_ == 2) releaseLevel(record);
}

// Removes from the end only, because a record's place is its level number; a locked level
// therefore also keeps those below it.
void DX8Texture::trim() {
  while (levels_.size() > levelCount_ && !levels_.back().locked) {
    releaseLevel(levels_.back());
    levels_.pop_back();
  }
}

void DX8Texture::changeLevelCount(unsigned int count) {
  const unsigned int previous = levelCount_;
  levelCount_ = static_cast<uint8_t>(count);
  // Growing from 5 to 7 levels with none missing makes 2 missing. Shrinking from 7 to 6 with 2
  // missing leaves 1, as the level dropped was an unfilled one. With none missing a shrink keeps
  // 0, where the subtraction would wrap round.
  if (missing_ != 0 || count >= previous) missing_ = static_cast<uint8_t>(missing_ + count - previous);
}

}  // namespace Draw
