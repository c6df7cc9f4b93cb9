/*
 * Emulates texture memory with one pixmap and one lock flag per level. Calls that lock, unlock,
 * grow or read the texture are recorded first and then answered from the levels and from the
 * recorder's script, which can refuse locks or cut the level count.
 */
#include "recording_texture.h"

#include "jdraw/driver_types.h"

namespace DisplayRecorder {

RecordingTexture::RecordingTexture(unsigned int levels, Image::Format* format)
    : format_(format), recorded_("texture", static_cast<Draw::DisplayTexture*>(this)) {
  for (unsigned int level = 0; level < levels; ++level) addLevel();
}

RecordingTexture::RecordingTexture(Image::Pixmap* surface)
    : format_(surface->format()), levels_{{Utils::Ref<Image::Pixmap>(new Image::Pixmap(*surface)), false}},
      recorded_("texture", static_cast<Draw::DisplayTexture*>(this)) {}

RecordingTexture::~RecordingTexture() = default;

// Asking for the count also drops levels from the top, stopping at a locked one: with 5 levels and
// levelsKept 3, a locked level 3 leaves 4.
unsigned int RecordingTexture::levelCount() {
  while (levels_.size() > script().levelsKept && !levels_.back().locked) levels_.pop_back();
  return static_cast<unsigned int>(levels_.size());
}

unsigned int RecordingTexture::mipLevelCount() { return levelCount(); }

void RecordingTexture::setPriority(unsigned int priority) {
  recorded_.record("setPriority(%u)", priority);
}

Image::Pixmap* RecordingTexture::lockLevel(unsigned int level) {
  recorded_.record("lockLevel(%u)", level);
  // The bound on level comes first because shifting a 32-bit value by 32 or more is undefined.
  const bool refused = level < 32 && (script().refusedLevels & (1u << level)) != 0;
  if (level >= levels_.size() || levels_[level].locked || refused) return nullptr;
  levels_[level].locked = true;
  return levels_[level].pixels.get();
}

unsigned int RecordingTexture::unlockLevel(unsigned int level) {
  recorded_.record("unlockLevel(%u)", level);
  if (level >= levels_.size() || !levels_[level].locked) return Draw::kDriverFailure;
  levels_[level].locked = false;
  return 0;
}

unsigned int RecordingTexture::addLevels(unsigned int count) {
  recorded_.record("addLevels(%u)", count);
  // With 5 levels there is room for 8 more, so 20 are refused before one is added.
  if (count > kMaximumLevels - levels_.size()) return kRefused;
  for (unsigned int added = 0; added < count; ++added) addLevel();
  return kGrown;
}

void RecordingTexture::readTopLevel(Utils::Ref<Image::Pixmap>& out) {
  recorded_.record("readTopLevel()");
  if (levels_.empty()) {
    out = nullptr;
    return;
  }
  const Image::Pixmap* top = levels_.back().pixels.get();
  out = new Image::Pixmap(top->width(), top->height(), format_.get());
  top->copyTo(out.get());
}

void RecordingTexture::addLevel() {
  // The size before the push is the new level's number, so the side must be computed first.
  const unsigned int side = 1u << levels_.size();
  levels_.push_back({Utils::Ref<Image::Pixmap>(new Image::Pixmap(side, side, format_.get())), false});
}

}  // namespace DisplayRecorder
