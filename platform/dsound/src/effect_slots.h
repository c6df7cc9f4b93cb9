// The effect slots of a device. A slot sums what its buffers send it and plays the sum through one effect,
// so buffers whose effects have the same class and values share one: a voice group's buffers cost one effect,
// however many of them play. An effect that does not act on a sum as on its parts (distortion, compression)
// has a slot for each buffer.
#pragma once

#include <AL/al.h>

#include <string>
#include <vector>

namespace DSound {

class Effect;

class EffectSlots {
 public:
  EffectSlots() = default;
  EffectSlots(const EffectSlots&) = delete;
  EffectSlots& operator=(const EffectSlots&) = delete;

  // A slot playing the effect's values for the owner, with one use counted; 0 when OpenAL makes none.
  ALuint take(const Effect& effect, const void* owner);
  // One use fewer: the slot goes with its last.
  void giveBack(ALuint slot);
  size_t count() const { return entries_.size(); }
  // Deletes every slot, with the device's context current.
  void clear();

 private:
  struct Entry {
    std::string key;
    ALuint slot;
    unsigned uses;
  };

  std::vector<Entry> entries_;
  ALuint loader_ = 0;  // the effect object values reach a slot through
};

}  // namespace DSound
