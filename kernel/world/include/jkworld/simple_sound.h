// A simple sound: a stored, named sound that is not placed in space. It plays one audio source (a clip of
// the store by name, or a file by path) through one voice at its volume plus a modulator, fading in and out
// over its times; environments play simple sounds as their ambient sounds.
#pragma once

#include "jkkb/knowable.h"
#include "jkstore/oid_ref.h"
#include "jkwheels/label.h"
#include "jkworld/export.h"
#include "jkworld/world_class.h"

namespace Audio {
class Buffer2;
}  // namespace Audio

class JtAudioEffect;

class JKWORLD_API JtSimpleSound : public JtKnowable<JtSimpleSound> {
  JT_WORLD_IMAGE_MEMBERS(JtSimpleSound, 905)

 public:
  // A new stored object without source, at volume 0 with no fades.
  JtSimpleSound();
  // The blank prototype: no record, and nothing owned.
  explicit JtSimpleSound(JtRegBlank* blank);
  JtSimpleSound(const JtSimpleSound& other) = default;
  JtSimpleSound& operator=(const JtSimpleSound& other) = default;
  // Forgets the sound's audio effect.
  ~JtSimpleSound() override;

  JtOIDRef<JtSimpleSound> self() const { return JtOIDRef<JtSimpleSound>(JtStorableBase::self()); }
  using JtStorableBase::self;

  // 0; either out pointer may be null.
  unsigned int getSource(Label* source, bool* isFile) const;
  // 0. A new source drops the cached buffer; a playing voice goes on with the old one.
  unsigned int setSource(const char* source, bool isFile);
  float volume() const { return volume_; }
  float volumeModulator() const;
  float fadeIn() const { return fadeIn_; }
  float fadeOut() const { return fadeOut_; }
  unsigned int setVolume(float volume);
  // Not stored: 0 again after a load. Kept beside the object, whose memory is its stored layout.
  void setVolumeModulator(float modulator);
  // 0x80000003 (raised) for a negative time.
  unsigned int setFade(float fadeIn, float fadeOut);

  // Starts the voice (reused when the sound plays already) from the position in seconds.
  unsigned int play(bool looping, float startSeconds);
  unsigned int play(bool looping) { return play(looping, 0.0f); }
  // Fades out over the fade-out time and stops, or stops at once; 0 when not playing or stopping already.
  unsigned int stop();
  bool playing() const;
  // The cache's buffer of the sound, made from its source on the first request.
  unsigned int loadBuffer(Audio::Buffer2** out);
  // A playing voice switches to the effect's context (none for a null effect).
  void updateAudioEffect(const JtOIDRef<JtAudioEffect>& effect);

 private:
  void updateVoiceLevel();

  Label source_;
  bool isFile_;
  float volume_;
  float fadeIn_;
  float fadeOut_;
};
