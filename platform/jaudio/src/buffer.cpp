#include <algorithm>

#include "parts.h"

namespace Audio {

SoundPool& SoundPool::the() {
  static SoundPool pool;
  return pool;
}

BufferImpl::BufferImpl(AudioData::Sample* sample, unsigned flags, unsigned size)
    : output_(Output::shared()), sample_(sample), flags_(flags), size_(size), holdsRoom_(true), loaded_(false),
      length_(0.0f), handle_(0) {
  SoundPool::the().used += size_;
  AudioData::ComponentRef<AudioData::Format> format;
  if (sample_->format(format.out()) == Com::kOk && format && format->bitRate() != 0) {
    length_ = static_cast<float>(double(sample_->dataSize()) * 8.0 / format->bitRate());
  }
}

// Voices hold their buffer, so none is left here.
BufferImpl::~BufferImpl() { unload(); }

Com::Result BufferImpl::load() {
  if (loaded_) return Com::kOk;
  if (!holdsRoom_) {
    if (SoundPool::the().total - SoundPool::the().used < size_) return kOutOfSoundMemory;
    SoundPool::the().used += size_;
    holdsRoom_ = true;
  }
  if (output_->ready()) {
    Device& device = *output_->device();
    if (!handle_) {
      const Result made = device.createBuffer(threeDimensional() ? 1 : 0, &handle_);
      if (made != 0) return static_cast<Com::Result>(made);
    }
    const Result read = device.loadBuffer(sample_.get(), handle_);
    if (read != 0) return static_cast<Com::Result>(read);
  }
  loaded_ = true;
  return Com::kOk;
}

void BufferImpl::unload() {
  const std::vector<VoiceCore*> playing = voices_;
  for (VoiceCore* voice : playing) voice->bufferGone();
  loaded_ = false;
  if (handle_ && output_->ready()) output_->device()->destroyBuffer(handle_);
  handle_ = 0;
  freeRoom();
}

void BufferImpl::freeRoom() {
  if (!holdsRoom_) return;
  SoundPool::the().used -= size_;
  holdsRoom_ = false;
}

void BufferImpl::leave(VoiceCore* voice) {
  voices_.erase(std::remove(voices_.begin(), voices_.end(), voice), voices_.end());
}

}  // namespace Audio
