#include "jserver/speaker_set.h"

#include <algorithm>
#include <utility>

#include "jaudio/device.h"
#include "jaudio/sound_memory.h"
#include "jaudiodata/component_ref.h"
#include "jkworld/sound_manager.h"

namespace J {

namespace {

constexpr unsigned int kClosed = 0x80000000u;

template <class Interface>
AudioData::ComponentRef<Interface> makeAudio(const Com::UUID& classId) {
  AudioData::ComponentRef<Interface> made;
  AudioData::createComponent(classId, Audio::kLibraryName, made);
  return made;
}

}  // namespace

// A device and the sound memory of jaudio, both shared with the world's sound cache, and the master level
// the set gives the output while it is open. The handles hold it; the open one is known without a hold, so
// that no device outlives the last handle.
class SpeakerSet::Impl {
 public:
  static std::weak_ptr<Impl>& theOpen() {
    static std::weak_ptr<Impl> open;
    return open;
  }

  float clamped(float volume) const { return std::min(0.0f, std::max(device->silenceLevel(), volume)); }

  AudioData::ComponentRef<Audio::Device2> device;
  AudioData::ComponentRef<Audio::SoundMemory2> memory;
  float master = 0.0f;
  bool open = false;
};

SpeakerSet::SpeakerSet() = default;

SpeakerSet::SpeakerSet(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

SpeakerSet SpeakerSet::open() {
  if (SpeakerSet open = current(); open.valid()) return open;
  auto made = std::make_shared<Impl>();
  made->device = makeAudio<Audio::Device2>(Audio::kDeviceClassId);
  made->memory = makeAudio<Audio::SoundMemory2>(Audio::kSoundMemoryClassId);
  if (!made->device || !made->memory || !made->device->ready()) return SpeakerSet();
  // The world's sounds reach the output through its cache, which holds a device of its own.
  JtSoundCache::theCache();
  made->device->setMasterLevel(made->master);
  made->open = true;
  Impl::theOpen() = made;
  return SpeakerSet(made);
}

SpeakerSet SpeakerSet::current() { return SpeakerSet(Impl::theOpen().lock()); }

void SpeakerSet::close() {
  if (!valid()) return;
  impl_->device->setMasterLevel(impl_->device->silenceLevel());
  impl_->open = false;
  Impl::theOpen().reset();
}

bool SpeakerSet::valid() const { return impl_ && impl_->open; }

float SpeakerSet::masterVolume() const { return valid() ? impl_->master : 0.0f; }

unsigned int SpeakerSet::setMasterVolume(float volume) {
  if (!valid()) return kClosed;
  impl_->master = impl_->clamped(volume);
  impl_->device->setMasterLevel(impl_->master);
  return 0;
}

float SpeakerSet::ambientVolume() const { return valid() ? JtAmbientManager::theManager().volume() : 0.0f; }

unsigned int SpeakerSet::setAmbientVolume(float volume) {
  if (!valid()) return kClosed;
  return JtAmbientManager::theManager().setVolume(impl_->clamped(volume));
}

float SpeakerSet::silenceLevel() const { return valid() ? impl_->device->silenceLevel() : 0.0f; }

unsigned int SpeakerSet::cacheSize() const { return valid() ? impl_->memory->totalSize() : 0u; }

unsigned int SpeakerSet::setCacheSize(unsigned int bytes) {
  if (!valid()) return kClosed;
  return static_cast<unsigned int>(impl_->memory->setTotalSize(bytes));
}

}  // namespace J
