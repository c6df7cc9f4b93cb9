/*
 * Forwards texture calls to the display texture and reports successful locks and unlocks to the
 * renderer, which counts them. setLevels locks the display texture directly, outside that count,
 * and fills a level and the ones below it from a single pixmap. Level 0 is the smallest, so the
 * chain is built downwards by index.
 */
#include "texture_impl.h"

#include <algorithm>
#include <vector>

#include "jutils/memory_allocator.h"
#include "renderer_impl.h"

namespace Draw {

namespace {

const int kTextureColor = 2;
const unsigned int kFailureBit = 0x80000000u;

// Half of a side, never below one pixel.
unsigned int halved(unsigned int side) { return std::max(side / 2, 1u); }

}  // namespace

TextureImpl::TextureImpl(RendererImpl* renderer, DisplayTexture* display, bool hasAlpha)
    : Asset(nullptr), renderer_(renderer), display_(display), priority_(0), hasAlpha_(hasAlpha) {}

TextureImpl::~TextureImpl() = default;

Renderer* TextureImpl::renderer() { return renderer_; }

int TextureImpl::levels() {
  Utils::MemoryColor color(kTextureColor);
  return static_cast<int>(display_->levelCount());
}

// Answers with the device's mipLevelCount, while levels() answers with its levelCount; the two are
// separate device queries.
unsigned int TextureImpl::levelCount() {
  Utils::MemoryColor color(kTextureColor);
  return display_->mipLevelCount();
}

void TextureImpl::setPriority(int priority) {
  // priority_ starts at 0, so a first call with 0 sends nothing to the device.
  if (priority == priority_) return;
  Utils::MemoryColor color(kTextureColor);
  priority_ = priority;
  display_->setPriority(static_cast<unsigned int>(priority));
}

Image::Pixmap* TextureImpl::lockLevel(unsigned int level) {
  Utils::MemoryColor color(kTextureColor);
  Image::Pixmap* pixels = display_->lockLevel(level);
  // A refused lock is not counted, just as unlockLevel leaves the count alone when the device
  // reports failure.
  if (pixels) renderer_->textureLocked();
  return pixels;
}

void TextureImpl::unlockLevel(unsigned int level) {
  Utils::MemoryColor color(kTextureColor);
  if (!(display_->unlockLevel(level) & kFailureBit)) renderer_->textureUnlocked();
}

int TextureImpl::requestLevels(unsigned int count) {
  Utils::MemoryColor color(kTextureColor);
  return static_cast<int>(display_->addLevels(count));
}

Utils::Ref<Image::Pixmap> TextureImpl::readTopLevel() {
  Utils::MemoryColor color(kTextureColor);
  Utils::Ref<Image::Pixmap> top;
  display_->readTopLevel(top);
  return top;
}

void TextureImpl::setLevels(unsigned int level, Image::Pixmap* pixmap) {
  Utils::MemoryColor color(kTextureColor);
  // If this level refuses its lock, the lower ones are still made, because they start from the
  // caller's pixmap.
  if (Image::Pixmap* target = display_->lockLevel(level)) {
    pixmap->copyTo(target);
    display_->unlockLevel(level);
  }
  // The scratch pixmaps of the levels that refused to lock live until the last level is made.
  std::vector<Utils::Ref<Image::Pixmap>> scratch;
  Image::Pixmap* source = pixmap;
  // Each level is made from the one above it: level 3 visits 2, 1 and 0, and level 0 visits none.
  // With a 64 x 16 pixmap, scratch levels would be 32 x 8, 16 x 4 and 8 x 2.
  for (unsigned int lower = level; lower-- > 0;) {
    Image::Pixmap* target = display_->lockLevel(lower);
    if (!target) {
      scratch.emplace_back(new Image::Pixmap(halved(source->width()), halved(source->height()), source->format()));
      target = scratch.back().get();
    }
    source->copyTo(target);
    source = target;
  }
  // Unlocking waits until here because each locked level was the source of the next one down.
  for (unsigned int lower = level; lower-- > 0;) display_->unlockLevel(lower);
}

}  // namespace Draw
