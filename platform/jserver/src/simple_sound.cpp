/*
 * Passes calls on a simple sound handle to the world's JtSimpleSound: getters give a neutral value
 * when the object can't be read, and setters hand back the world's result code. The one state kept
 * here is a process-wide list of sounds that play() was asked to destroy when done. No timer
 * watches that list; play() sweeps it before starting a sound, so an ended sound stays in the
 * store until some simple sound is played again.
 */
#include "jserver/simple_sound.h"

#include <algorithm>
#include <vector>

#include "effect_association.h"
#include "jkwheels/label.h"
#include "jkworld/simple_sound.h"
#include "kind_lookup.h"
#include "world_handle.h"

namespace J {

namespace {

// The sounds played once with nobody to keep them. Never freed: the process's end may come after the store's.
std::vector<SimpleSound>& unkeptSounds() {
  static auto* sounds = new std::vector<SimpleSound>;
  return *sounds;
}

// Moves the sounds still playing to the front and destroys the tail. With A playing, B ended and C
// playing, the order becomes A, C, B; B is destroyed and the list shrinks to A, C.
void destroyEndedSounds() {
  std::vector<SimpleSound>& sounds = unkeptSounds();
  const auto ended = std::stable_partition(sounds.begin(), sounds.end(),
                                           [](const SimpleSound& sound) { return sound.playing(); });
  for (auto at = ended; at != sounds.end(); ++at) {
    // playing() also answers false for a handle whose object can no longer be read, so the tail
    // may hold handles with nothing left to destroy.
    if (at->valid()) at->destroy();
  }
  sounds.erase(ended, sounds.end());
}

}  // namespace

SimpleSound SimpleSound::create(const char* name, const Database& database) {
  return SimpleSound(recordOfNew(new JtSimpleSound, name, database));
}

float SimpleSound::volume() const {
  return readFrom<JtSimpleSound>(*this, 0.0f, [](JtSimpleSound& sound) { return sound.volume(); });
}

unsigned int SimpleSound::setVolume(float volume) {
  return writeTo<JtSimpleSound>(*this, [volume](JtSimpleSound& sound) { return sound.setVolume(volume); });
}

float SimpleSound::fadeIn() const {
  return readFrom<JtSimpleSound>(*this, 0.0f, [](JtSimpleSound& sound) { return sound.fadeIn(); });
}

float SimpleSound::fadeOut() const {
  return readFrom<JtSimpleSound>(*this, 0.0f, [](JtSimpleSound& sound) { return sound.fadeOut(); });
}

unsigned int SimpleSound::setFade(float fadeIn, float fadeOut) {
  return writeTo<JtSimpleSound>(*this, [=](JtSimpleSound& sound) { return sound.setFade(fadeIn, fadeOut); });
}

Sample SimpleSound::sample() const {
  return readFrom<JtSimpleSound>(*this, Sample(), [](JtSimpleSound& sound) {
    Label source;
    bool isFile = false;
    sound.getSource(&source, &isFile);
    // A Sample is made from a clip name, so a source that is a file is reported as an empty
    // Sample. setSample() passes false for the same flag.
    return isFile ? Sample() : Sample(source.text());
  });
}

unsigned int SimpleSound::setSample(const Sample& sample) {
  return writeTo<JtSimpleSound>(*this,
                                [&sample](JtSimpleSound& sound) { return sound.setSource(sample.clipName(), false); });
}

unsigned int SimpleSound::play(bool looping, bool destroyWhenDone) {
  destroyEndedSounds();
  const unsigned int result =
      writeTo<JtSimpleSound>(*this, [looping](JtSimpleSound& sound) { return sound.play(looping); });
  // A result with the top bit set is a failure, and such a sound is not listed. A looping sound
  // does not end by itself, so destroyWhenDone has no effect on it and the caller must stop and
  // destroy it.
  if (!(result & 0x80000000u) && destroyWhenDone && !looping) unkeptSounds().push_back(*this);
  return result;
}

bool SimpleSound::playing() const {
  return readFrom<JtSimpleSound>(*this, false, [](JtSimpleSound& sound) { return sound.playing(); });
}

unsigned int SimpleSound::stop() {
  return writeTo<JtSimpleSound>(*this, [](JtSimpleSound& sound) { return sound.stop(); });
}

AudioEffect SimpleSound::audioEffect() const { return effectOf<JtSimpleSound>(*this); }

unsigned int SimpleSound::setAudioEffect(const AudioEffect& effect) {
  return setEffectOf<JtSimpleSound>(*this, effect);
}

}  // namespace J
