/*
 * Plays a sound without position from either a file or a named clip. The object keeps the
 * settings, while the running voice lives in a playback record of the sound cache, looked up by
 * the sound's own reference each time. play() finds or creates the buffer and the voice, then
 * applies looping, level and fades; the setters reach into a running voice as well. The cache's
 * renderPlaybacks() starts the closing fade from the times stored in the record and drops the
 * record when the voice has ended.
 */
#include "jkworld/simple_sound.h"

#include <algorithm>
#include <map>

#include "jaudio/device.h"
#include "jaudiodata/component_ref.h"
#include "jkfs/clip.h"
#include "jkstore/field_info.h"
#include "jkworld/sound_manager.h"
#include "jutils/log.h"
#include "jutils/result.h"

using AudioData::ComponentRef;

namespace {

const char kSourceFile[] = "kernel/world/simplesound";
constexpr unsigned int kFailure = 0x80000000u;
constexpr unsigned int kInvalidArgument = 0x80000003u;

template <class... Values>
void logLine(Utils::MessageClass kind, int line, const char* format, Values... values) {
  const int level = kind == Utils::MessageClass::Error ? -3 : -2;
  Utils::Log::theLog()->print(kind, "sound", level, kSourceFile, line, format, values...);
}

// Levels added on top of the stored volume, kept by address outside the object and so not among
// its described fields. The destructor must erase the entry, or a later sound at the same address
// would inherit it.
std::map<const JtSimpleSound*, float>& modulators() {
  static std::map<const JtSimpleSound*, float> table;
  return table;
}

// The pointer leads into the cache's own record, which renderPlaybacks() erases once the voice
// ends. Look it up anew for each operation instead of keeping it.
JtSimpleSoundPlayback* playbackOf(const JtOIDRef<JtSimpleSound>& sound) {
  JtSimpleSoundPlayback* playback = nullptr;
  return JtSoundCache::theCache().getSound(sound, &playback) == 0 ? playback : nullptr;
}

const JtKnowableDescription<JtSimpleSound> kSimpleSoundKnowable("LJtStorable<JtSimpleSound>;");

}  // namespace

JT_WORLD_DESCRIBE_IMAGE(JtSimpleSound, "LJtKnowable<JtSimpleSound>;", JT_FIELD(JtSimpleSound, source_, "LLabel;"),
                        JT_FIELD(JtSimpleSound, isFile_, "Z"), JT_FIELD(JtSimpleSound, volume_, "F"),
                        JT_FIELD(JtSimpleSound, fadeIn_, "F"), JT_FIELD(JtSimpleSound, fadeOut_, "F"))

JtSimpleSound::JtSimpleSound() : isFile_(false), volume_(0.0f), fadeIn_(0.0f), fadeOut_(0.0f) {}

JtSimpleSound::JtSimpleSound(JtRegBlank* blank)
    : JtKnowable<JtSimpleSound>(blank), isFile_(false), volume_(0.0f), fadeIn_(0.0f), fadeOut_(0.0f) {}

JtSimpleSound::~JtSimpleSound() {
  modulators().erase(this);
  JtAudioEffectManager::theManager().remove(this);
}

float JtSimpleSound::volumeModulator() const {
  const auto found = modulators().find(this);
  return found == modulators().end() ? 0.0f : found->second;
}

unsigned int JtSimpleSound::getSource(Label* source, bool* isFile) const {
  if (source) *source = source_;
  if (isFile) *isFile = isFile_;
  return 0;
}

unsigned int JtSimpleSound::setSource(const char* source, bool isFile) {
  // Setting the same source again returns early, which keeps the loaded buffer and leaves the
  // object unmodified. A null source counts as an empty one.
  if (source_ == (source ? source : "") && isFile_ == isFile) return 0;
  source_ = source ? source : "";
  isFile_ = isFile;
  // The buffer is cached under the sound and not under its source, so the old one has to go or the
  // next play() would still find it. This also clears a remembered refusal.
  if (JtSoundCache* cache = JtSoundCache::existing()) cache->removeBuffer(BufferKey{self(), 0});
  modified(true);
  return 0;
}

unsigned int JtSimpleSound::setVolume(float volume) {
  if (volume == volume_) return 0;
  volume_ = volume;
  updateVoiceLevel();
  modified(true);
  return 0;
}

void JtSimpleSound::setVolumeModulator(float modulator) {
  if (modulator == volumeModulator()) return;
  modulators()[this] = modulator;
  updateVoiceLevel();
}

void JtSimpleSound::updateVoiceLevel() {
  JtSimpleSoundPlayback* playback = playbackOf(self());
  // A voice that is fading to its stop is left alone; setting its level now would disturb the
  // fade.
  if (playback && !playback->stopping) playback->voice->setVolume(volume_ + volumeModulator());
}

unsigned int JtSimpleSound::setFade(float fadeIn, float fadeOut) {
  if (fadeIn < 0.0f || fadeOut < 0.0f) {
    logLine(Utils::MessageClass::Error, __LINE__, "Fade durations can only be positive time values");
    return Utils::raiseError(kInvalidArgument);
  }
  fadeIn_ = fadeIn;
  JtSimpleSoundPlayback* playback = playbackOf(self());
  if (fadeOut != fadeOut_ && playback && !playback->stopping) {
    playback->fadeOutTime = fadeOut;
    if (fadeOut == 0.0f) {
      // -1 marks a playback without a closing fade; renderPlaybacks() tests for exactly this
      // value.
      playback->fadeOutStart = -1.0f;
    } else if (playback->fadeOutStart == -1.0f) {
      playback->fadeOutStart = std::max(0.0f, playback->voice->length() - fadeOut);
    } else {
      // Moves the start so that the fade still ends at the same moment: a start of 8 with an old
      // fade of 2 and a new one of 3 gives 8 + 2 - 3 = 7. This needs the old fadeOut_, which is
      // therefore overwritten only afterwards.
      playback->fadeOutStart = std::max(0.0f, playback->fadeOutStart + fadeOut_ - fadeOut);
    }
  }
  fadeOut_ = fadeOut;
  modified(true);
  return 0;
}

unsigned int JtSimpleSound::loadBuffer(Audio::Buffer2** out) {
  *out = nullptr;
  JtSoundCache& cache = JtSoundCache::theCache();
  const BufferKey key{self(), 0};
  // A refused source also answers 0 here but leaves the buffer null, which is why play() tests the
  // buffer separately from the result.
  if (cache.getBuffer(key, out) == 0) return 0;
  if (isFile_) return cache.createBuffer(key, nullptr, source_, JtSoundCache::kTwoDimensional, out);
  JtOIDRef<JtClip> clip;
  JtKnowable<JtClip>::findByName(source_, clip);
  JtProtector<JtClip> pin(clip.demand());
  if (!pin.valid()) {
    logLine(Utils::MessageClass::Error, __LINE__, "Cannot allocate audio buffer, cannot find clip '%s'",
            source_.text());
    return Utils::raiseError(kFailure);
  }
  return cache.createBuffer(key, &*pin, nullptr, JtSoundCache::kTwoDimensional, out);
}

unsigned int JtSimpleSound::play(bool looping, float startSeconds) {
  JtSoundCache& cache = JtSoundCache::theCache();
  JtSimpleSoundPlayback* playback = playbackOf(self());
  if (!playback) {
    ComponentRef<Audio::Buffer2> buffer;
    const unsigned int loaded = loadBuffer(buffer.out());
    if (loaded & 0x80000000u) return loaded;
    if (!buffer) {
      logLine(Utils::MessageClass::Warning, __LINE__, "Failed to create audio buffer");
      return Utils::raiseError(kFailure);
    }
    JtOIDRef<JtAudioEffect> effect;
    JtAudioEffectManager::theManager().getAudioEffect(this, effect);
    const JtProtector<JtAudioEffect> effectPin(effect.demand());
    JtSimpleSoundPlayback made;
    cache.createSound2D(buffer.get(), effectPin.valid() ? effectPin->context() : nullptr, &made.voice);
    if (!made.voice) {
      logLine(Utils::MessageClass::Warning, __LINE__, "Failed to create audio playback");
      return Utils::raiseError(kFailure);
    }
    // The cache stores a copy with its own reference to the voice; the local record releases its
    // reference on leaving the block.
    playback = cache.addSound(self(), made);
  } else {
    // A sound that still has a record is restarted on its existing voice, without loading the
    // buffer again.
    playback->voice->stop();
  }
  playback->stopping = false;
  if (!looping) {
    playback->fadeOutTime = fadeOut_;
    // A 10 second voice with a 2 second fade starts fading at 8; a fade longer than the voice
    // starts at 0.
    playback->fadeOutStart = fadeOut_ == 0.0f ? -1.0f : std::max(0.0f, playback->voice->length() - fadeOut_);
  }
  Audio::SimpleSound2* voice = playback->voice;
  voice->setLooping(looping);
  const Com::Result started = startSeconds > 0.0f ? voice->playFrom(startSeconds) : voice->play();
  if (Com::failed(started)) return static_cast<unsigned int>(started);
  const float level = volume_ + volumeModulator();
  const float silence = cache.silenceVolume();
  // The fade-in climbs from silence, so it is skipped when the target level is not above silence.
  if (fadeIn_ > 0.0f && level > silence) {
    voice->setVolume(silence);
    voice->fadeTo(level, fadeIn_);
  } else {
    voice->setVolume(level);
  }
  return 0;
}

unsigned int JtSimpleSound::stop() {
  JtSimpleSoundPlayback* playback = playbackOf(self());
  if (!playback || playback->stopping) return 0;
  // Set before the voice is told, so a second stop() returns early and does not restart the fade.
  playback->stopping = true;
  if (fadeOut_ > 0.0f) {
    playback->voice->fadeToAndStop(JtSoundCache::theCache().silenceVolume(), fadeOut_);
  } else {
    playback->voice->stop();
  }
  return 0;
}

bool JtSimpleSound::playing() const {
  JtSimpleSoundPlayback* playback = playbackOf(self());
  // A sound that is fading out can still count as playing, since the voice's state decides and not
  // the stopping flag.
  return playback && playback->voice->state() == Audio::kPlaying;
}

void JtSimpleSound::updateAudioEffect(const JtOIDRef<JtAudioEffect>& effect) {
  JtSimpleSoundPlayback* playback = playbackOf(self());
  if (!playback) return;
  const JtProtector<JtAudioEffect> pin(effect.demand());
  playback->voice->setContext(pin.valid() ? pin->context() : nullptr);
}
