// A texture of the recording device: every level is a pixmap of the texture's format in memory (level n of a
// mipmapped texture is 2^n pixels square), locked one at a time per level.
#pragma once

#include <vector>

#include "jdraw/display_texture.h"
#include "recorder_impl.h"

namespace DisplayRecorder {

class RecordingTexture : public Draw::DisplayTexture {
 public:
  // The largest texture the device makes: level 12, 4096 pixels square.
  static constexpr unsigned int kMaximumLevels = 13;

  RecordingTexture(unsigned int levels, Image::Format* format);
  // The texture face of an off-screen target: one level that shares the target's pixels.
  explicit RecordingTexture(Image::Pixmap* surface);
  ~RecordingTexture() override;

  unsigned int levelCount() override;
  unsigned int mipLevelCount() override;
  void setPriority(unsigned int priority) override;
  Image::Pixmap* lockLevel(unsigned int level) override;
  unsigned int unlockLevel(unsigned int level) override;
  unsigned int addLevels(unsigned int count) override;
  void readTopLevel(Utils::Ref<Image::Pixmap>& out) override;

 private:
  struct Level {
    Utils::Ref<Image::Pixmap> pixels;
    bool locked;
  };

  void addLevel();

  Utils::Ref<Image::Format> format_;
  std::vector<Level> levels_;
  RecordedName recorded_;
};

}  // namespace DisplayRecorder
