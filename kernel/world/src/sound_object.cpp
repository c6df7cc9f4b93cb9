/*
 * Plays positioned sounds in a 3D world: lists of named clips with distances and fades, instances
 * placed on movers, and microphones that hear them. JtSound mirrors its edits into the sound
 * cache, from which instances take buffers and settings. play() loads a buffer and records an
 * entry, and stop() merely marks entries; no voice starts or ends until a microphone's render()
 * calls the instances it hears, which keep one voice per entry and microphone. finishRendering()
 * has to come after the microphones' render() calls, because it clears the change flags they read.
 */
#include "jkworld/sound_object.h"

#include <cmath>
#include <map>
#include <vector>

#include "jaudio/device.h"
#include "jaudiodata/component_ref.h"
#include "jkfs/clip.h"
#include "jkservices/game_clock.h"
#include "jkstore/field_info.h"
#include "jkworld/load_object.h"
#include "jkworld/mover.h"
#include "jkworld/sound_manager.h"
#include "jutils/log.h"
#include "jutils/result.h"

using AudioData::ComponentRef;

namespace {

const char kSourceFile[] = "kernel/world/soundobj";
// Result codes with the top bit set mean failure; play() tests that same bit on what loadBuffer()
// returns, so other nonzero results still pass.
constexpr unsigned int kFailure = 0x80000000u;
constexpr unsigned int kInvalidArgument = 0x80000003u;

template <class... Values>
void logWarning(int line, const char* format, Values... values) {
  Utils::Log::theLog()->print(Utils::MessageClass::Warning, "sound", -2, kSourceFile, line, format, values...);
}

Utils::Time now() { return JtGameClock::theGameClock().time(); }

// Rounded down to a whole number of clock units.
double wholeUnits(float seconds) { return std::floor(double(seconds) * 65536.0) / 65536.0; }

// What the cache holds of the sound, when there is a cache.
CacheSound* cachedSound(const JtOIDRef<JtGeom>& sound) {
  JtSoundCache* cache = JtSoundCache::existing();
  return cache ? cache->findCacheSound(sound) : nullptr;
}

}  // namespace

// Sounds.

JT_WORLD_REGISTER_PACKED(JtSound)

JtSound::JtSound() : JtGeom(JtGeomCaps::kAudible), minDistance_(10.0f), maxDistance_(100.0f), fadeIn_(0.0f), fadeOut_(0.0f) {}

JtSound::JtSound(JtRegBlank* blank)
    : JtGeom(blank), minDistance_(10.0f), maxDistance_(100.0f), fadeIn_(0.0f), fadeOut_(0.0f) {}

// The effect manager is handed this object's address, so the address must be withdrawn before the
// object goes away.
JtSound::~JtSound() { JtAudioEffectManager::theManager().remove(this); }

bool JtSound::rayIntersect(const Maths::Rayf& ray, bool nearest, unsigned int mode, JtIntersection& hit, float near,
                           float far) const {
  return defaultRayIntersect(ray, nearest, mode, hit, near, far);
}

bool JtSound::sphereIntersect(const Maths::Sphere3f& sphere, JtIntersection& hit) const {
  return defaultSphereIntersect(sphere, hit);
}

// A cube centred on the origin that encloses the sphere of hearing: with the default maximum of
// 100 it runs from -100 to 100 on each axis.
Maths::Box3f JtSound::box() const {
  const float d = maxDistance_;
  return Maths::Box3f(Maths::Vec3<float>(-d, -d, -d), Maths::Vec3<float>(d, d, d));
}

void JtSound::preLoad(JtSimpleLoadObject* request) {
  for (unsigned int i = 0; i < clips_.count(); ++i) {
    // An empty name is a legal slot that holds no clip, so there is nothing to look up. A name
    // that finds no clip is passed over as well.
    if (clips_[i].text()[0] == '\0') continue;
    JtOIDRef<JtClip> clip;
    JtKnowable<JtClip>::findByName(clips_[i], clip);
    if (clip.valid()) request->loadDependency(clip);
  }
}

unsigned int JtSound::setMinDistance(float distance) {
  // An unchanged value returns early, so the object is not marked modified for nothing.
  if (distance == minDistance_) return 0;
  minDistance_ = distance;
  // Instances read distances from the cached copy in place(), which runs at each render, so
  // writing it here lets voices that already play follow the change.
  if (CacheSound* cached = cachedSound(self())) cached->minDistance = distance;
  modified(true);
  return 0;
}

unsigned int JtSound::setMaxDistance(float distance) {
  if (distance == maxDistance_) return 0;
  maxDistance_ = distance;
  if (CacheSound* cached = cachedSound(self())) cached->maxDistance = distance;
  modified(true);
  return 0;
}

unsigned int JtSound::setFade(float fadeIn, float fadeOut) {
  if (fadeIn == fadeIn_ && fadeOut == fadeOut_) return 0;
  fadeIn_ = fadeIn;
  fadeOut_ = fadeOut;
  // Both fades are read from the cached copy when a voice starts or stops, so a new value affects
  // the next fade and not one already under way.
  if (CacheSound* cached = cachedSound(self())) {
    cached->fadeIn = fadeIn;
    cached->fadeOut = fadeOut;
  }
  modified(true);
  return 0;
}

// A null name adds an empty slot. The result is the new clip's index, which
// JtSampleIterator::addClip() relies on. The cached name list gets the same addition, to stay
// parallel to clips_.
unsigned int JtSound::addClip(const char* name) {
  if (CacheSound* cached = cachedSound(self())) cached->clipNames.add(String(name ? name : ""));
  modified(true);
  return clips_.add(Label(name ? name : ""));
}

unsigned int JtSound::setClip(unsigned int index, const char* name) {
  if (index >= clips_.count()) return kInvalidArgument;
  const char* text = name ? name : "";
  if (clips_[index] == text) return 0;
  clips_[index] = text;
  // Buffers are keyed by sound and index, not by clip name, so the one made from the old clip
  // would otherwise still be found under this index.
  if (JtSoundCache* cache = JtSoundCache::existing()) cache->removeBuffer(BufferKey{self(), index});
  if (CacheSound* cached = cachedSound(self())) cached->clipNames[index] = String(text);
  modified(true);
  return 0;
}

void JtSound::removeClip(unsigned int index) {
  if (index >= clips_.count()) return;
  // Taken before the removal, because the last old index needs its buffer dropped too.
  const unsigned int last = clips_.count() - 1;
  clips_.removeAtOrdered(index);
  // Each later clip moves down by one, so the buffers from here on sit under the wrong index.
  // Removing clip 1 of 4 drops the buffers 1, 2 and 3; the clips now at 1 and 2 get new ones when
  // next loaded.
  dropBuffers(index, last);
  if (CacheSound* cached = cachedSound(self())) {
    if (index < cached->clipNames.count()) cached->clipNames.removeAtOrdered(index);
  }
  modified(true);
}

// Both ends are included. Without a cache there are no buffers to drop, and none is created for
// the purpose.
void JtSound::dropBuffers(unsigned int first, unsigned int last) {
  JtSoundCache* cache = JtSoundCache::existing();
  if (!cache) return;
  for (unsigned int j = first; j <= last; ++j) cache->removeBuffer(BufferKey{self(), j});
}

void JtSound::loadAllBuffers() {
  JtSoundCache& cache = JtSoundCache::theCache();
  for (unsigned int i = 0; i < clips_.count(); ++i) {
    // A zero result from getBuffer() means the buffer is already there, so repeated calls create
    // just the ones that are absent.
    if (clips_[i].text()[0] == '\0' || cache.getBuffer(BufferKey{self(), i}, nullptr) == 0) continue;
    JtOIDRef<JtClip> clip;
    JtKnowable<JtClip>::findByName(clips_[i], clip);
    // The pin holds the clip while createBuffer() reads from it. A clip that cannot be had is
    // skipped, and the rest are still loaded.
    JtProtector<JtClip> pin(clip.demand());
    if (!pin.valid()) continue;
    ComponentRef<Audio::Buffer2> buffer;
    cache.createBuffer(BufferKey{self(), i}, &*pin, nullptr, JtSoundCache::kThreeDimensional, buffer.out());
  }
}

// Made on first request and then shared by later callers, so they all move the same index.
// Creating it marks the sound modified, because pack() writes the reference.
JtOIDRef<JtSampleIterator> JtSound::sIterator() {
  if (!sampleIterator_.valid()) {
    sampleIterator_ = JtOIDRef<JtSampleIterator>((new JtSampleIterator(self()))->JtStorableBase::self());
    modified(true);
  }
  return sampleIterator_;
}

// The order of the fields is the format: unpack() reads them in exactly this sequence, with the
// clip count ahead of the names.
unsigned int JtSound::pack(DStream& stream) const {
  stream.put(caps());
  stream.put(minDistance_);
  stream.put(maxDistance_);
  stream.put(fadeIn_);
  stream.put(fadeOut_);
  stream.put(sampleIterator_);
  stream.put(clips_.count());
  unsigned int result = 0;
  for (unsigned int i = 0; i < clips_.count(); ++i) result = stream.put(clips_[i].text());
  return result;
}

unsigned int JtSound::unpack(DStream& stream) {
  // Values are read into a scratch object and copied over after the last read succeeds, so a
  // stream that fails halfway leaves this sound as it was.
  JtSound read(static_cast<JtRegBlank*>(nullptr));
  unsigned int caps = 0;
  unsigned int count = 0;
  JtOIDRefBase iterator;
  unsigned int result = stream.get(caps);
  if (result == 0) result = stream.get(read.minDistance_);
  if (result == 0) result = stream.get(read.maxDistance_);
  if (result == 0) result = stream.get(read.fadeIn_);
  if (result == 0) result = stream.get(read.fadeOut_);
  if (result == 0) result = stream.get(iterator);
  if (result == 0) result = stream.get(count);
  // The count comes from the stream, so it is checked before it drives the loop.
  if (result == 0) result = stream.checkCount(count, 1);
  for (unsigned int i = 0; result == 0 && i < count; ++i) {
    String name;
    result = stream.get(name);
    read.clips_.add(Label(name));
  }
  if (result != 0) return result;
  JtGeomCaps::setCaps(caps);
  minDistance_ = read.minDistance_;
  maxDistance_ = read.maxDistance_;
  fadeIn_ = read.fadeIn_;
  fadeOut_ = read.fadeOut_;
  sampleIterator_ = JtOIDRef<JtSampleIterator>(iterator);
  clips_ = read.clips_;
  return 0;
}

// Sample iterators.

JT_WORLD_DESCRIBE_IMAGE(JtSampleIterator, "LJtStorable<JtSampleIterator>;",
                        JT_FIELD(JtSampleIterator, sound_, "@LJtSound;"), JT_FIELD(JtSampleIterator, index_, "I"))

JtSampleIterator::JtSampleIterator() : index_(0) {}

JtSampleIterator::JtSampleIterator(const JtOIDRef<JtSound>& sound) : sound_(sound), index_(0) {}

JtSampleIterator::JtSampleIterator(JtRegBlank* blank) : JtStorable<JtSampleIterator>(blank), index_(0) {}

namespace {

// Indices saved by push() live beside the iterators, keyed by address, and so are not part of the
// stored fields sound_ and index_. The table is created on first use.
std::map<const JtSampleIterator*, std::vector<uint32_t>>& stacks() {
  static std::map<const JtSampleIterator*, std::vector<uint32_t>> table;
  return table;
}

}  // namespace

// A later iterator could be given the same address and would inherit these saved indices if they
// stayed.
JtSampleIterator::~JtSampleIterator() { stacks().erase(this); }

void JtSampleIterator::push() { stacks()[this].push_back(index_); }

// Restores the index of the latest push(). With nothing saved, the index stays as it is.
void JtSampleIterator::pop() {
  const auto found = stacks().find(this);
  if (found == stacks().end() || found->second.empty()) return;
  index_ = found->second.back();
  found->second.pop_back();
}

// A sound that cannot be demanded counts as having no clips, so loops over the iterator end at
// once.
unsigned int JtSampleIterator::size() const {
  const JtProtector<JtSound> sound(sound_.demand());
  return sound.valid() ? sound->clipCount() : 0;
}

// The index is stored even when it is out of range; the result tells whether it points at a clip.
// With 3 clips, 2 gives true and 3 gives false.
bool JtSampleIterator::setIndex(unsigned int i) {
  index_ = i;
  return i < size();
}

// May step past the last clip; clip() then returns null.
unsigned int JtSampleIterator::inc() {
  ++index_;
  return 0;
}

// Null stands for three cases: no sound, an index past the end, and an empty slot. A loop that
// stops at the first null therefore also stops at an empty slot; compare the index with size() to
// tell them apart.
const char* JtSampleIterator::clip() const {
  const JtProtector<JtSound> sound(sound_.demand());
  if (!sound.valid() || index_ >= sound->clipCount()) return nullptr;
  const char* name = sound->clip(index_).text();
  return name[0] == '\0' ? nullptr : name;
}

unsigned int JtSampleIterator::setClip(const char* name) {
  const JtProtector<JtSound> sound(sound_.demand());
  if (!sound.valid()) return kInvalidArgument;
  // A null name removes the slot just when it is the last one, since removing another would
  // renumber those after it. With 3 clips, null at index 2 leaves 2 clips and the iterator past
  // the end, while null at index 1 empties that slot and keeps all 3.
  if (!name && sound->clipCount() > 0 && index_ == sound->clipCount() - 1) {
    sound->removeClip(index_);
    return 0;
  }
  return sound->setClip(index_, name);
}

unsigned int JtSampleIterator::addClip(const char* name) {
  const JtProtector<JtSound> sound(sound_.demand());
  if (!sound.valid()) return index_;
  // The iterator moves to the clip it has just added. When the sound cannot be had, the old index
  // is returned, so the result alone does not show failure.
  index_ = sound->addClip(name);
  modified(true);
  return index_;
}

// Sound instances.

struct JtSoundInstance::MicrophoneVoice {
  // One microphone's hearing of one entry. The struct has no destructor and copies its raw pointer
  // freely, as the vector needs when it moves elements; PlayEntry is what releases the voice.
  JtProtector<JtMicrophone> microphone;
  Audio::Sound3D2* voice;  // one reference, or null
  // Asks the next renderEntry() to create the voice. It is cleared even when creation fails, and
  // the entry then ends.
  bool needsCreate;
};

// One playing of one clip, with a voice for each microphone that hears it. It cannot be copied,
// since two copies would each release the same voices.
struct JtSoundInstance::PlayEntry {
  PlayEntry() = default;
  PlayEntry(const PlayEntry&) = delete;
  PlayEntry& operator=(const PlayEntry&) = delete;
  ~PlayEntry() {
    for (MicrophoneVoice& heard : voices) release(heard);
  }
  static void release(MicrophoneVoice& heard) {
    if (heard.voice) heard.voice->release();
    heard.voice = nullptr;
  }
  // The pointer goes into the vector, so it is good only until a voice is added or removed.
  MicrophoneVoice* voiceOf(const JtMicrophone* microphone) {
    for (MicrophoneVoice& heard : voices) {
      if (&*heard.microphone == microphone) return &heard;
    }
    return nullptr;
  }
  void removeVoiceOf(const JtMicrophone* microphone) {
    for (auto at = voices.begin(); at != voices.end(); ++at) {
      if (&*at->microphone != microphone) continue;
      // Erasing the element would not give up its reference, so the voice is released first.
      release(*at);
      voices.erase(at);
      return;
    }
  }

  unsigned int clip = 0;
  // Moment at which the clip's beginning was or would have been played. Microphones that join
  // later work out their place in the clip from it.
  Utils::Time start;
  ReplayMode mode = kOnce;
  ComponentRef<Audio::Buffer2> buffer;
  double duration = 0.0;
  // Set when the entry is started or stopped or gains a voice, and held until finishRendering(),
  // so that each microphone's pass can see it.
  bool changed = false;
  // Whether the entry is meant to sound. It can be true before any voice exists, between play()
  // and the first render.
  bool active = false;
  // Voices that were started and not yet seen to stop, which can be fewer than the elements of
  // voices.
  unsigned int voiceCount = 0;
  std::vector<MicrophoneVoice> voices;
};

JT_WORLD_REGISTER_PACKED(JtSoundInstance)

JtSoundInstance::JtSoundInstance() : volume_(0.0f), multiChannel_(false), entries_(nullptr), cacheSound_(nullptr) {
  takeSoundCaps();
}

JtSoundInstance::JtSoundInstance(const JtOIDRef<JtGeom>& geom)
    : JtBody(geom), volume_(0.0f), multiChannel_(false), entries_(nullptr), cacheSound_(nullptr) {
  takeSoundCaps();
}

JtSoundInstance::JtSoundInstance(const JtOIDRef<JtMover>& mover, const JtOIDRef<JtSound>& sound)
    : JtBody(mover, sound), volume_(0.0f), multiChannel_(false), entries_(nullptr), cacheSound_(nullptr) {
  takeSoundCaps();
}

JtSoundInstance::JtSoundInstance(JtRegBlank* blank)
    : JtBody(blank), volume_(0.0f), multiChannel_(false), entries_(nullptr), cacheSound_(nullptr) {}

// Entries are owned through raw pointers and are not copied, or both objects would delete them.
// The copy starts silent and gets its own cached sound at its first play().
JtSoundInstance::JtSoundInstance(const JtSoundInstance& other)
    : JtBody(other), volume_(other.volume_), multiChannel_(other.multiChannel_), entries_(nullptr),
      cacheSound_(nullptr) {}

JtSoundInstance& JtSoundInstance::operator=(const JtSoundInstance& other) {
  if (this == &other) return *this;
  JtBody::operator=(other);
  volume_ = other.volume_;
  multiChannel_ = other.multiChannel_;
  return *this;
}

JtSoundInstance::~JtSoundInstance() {
  clearEntries();
  delete entries_;
  // play() obtains the cached sound at most once per instance, and it is handed back once here,
  // after the entries have let go of their buffers.
  if (cacheSound_) JtSoundCache::theCache().recycle(geom());
  JtAudioEffectManager::theManager().remove(this);
}

void JtSoundInstance::takeSoundCaps() { setCaps((caps() | kAudible) & ~kLightable); }

void JtSoundInstance::clearEntries() {
  if (!entries_) return;
  for (uint32_t i = 0; i < entries_->count(); ++i) delete (*entries_)[i];
  entries_->clear();
}

unsigned int JtSoundInstance::setVolume(float volume) {
  if (volume == volume_) return 0;
  volume_ = volume;
  for (uint32_t i = 0; entries_ && i < entries_->count(); ++i) {
    PlayEntry& entry = *(*entries_)[i];
    if (!entry.active || entry.voiceCount == 0) continue;
    for (MicrophoneVoice& heard : entry.voices) {
      // The microphone's and the instance's volumes are added, not multiplied, here and wherever
      // else a voice's level is set.
      if (heard.voice) heard.voice->setVolume(heard.microphone->volume() + volume_);
    }
  }
  modified(true);
  return 0;
}

unsigned int JtSoundInstance::setMultiChannel(bool on) {
  if (on != multiChannel_) modified(true);
  multiChannel_ = on;
  return 0;
}

unsigned int JtSoundInstance::play(unsigned int clip, ReplayMode mode) {
  PlayEntry* chosen = nullptr;
  // Without multi-channel, one clip sounds at a time: active entries are marked as stopped, and an
  // entry that already holds this clip is reused with its buffer. With multi-channel, each call
  // adds an entry, so a clip can overlap itself.
  if (!multiChannel_ && entries_) {
    for (uint32_t i = 0; i < entries_->count(); ++i) {
      PlayEntry& entry = *(*entries_)[i];
      if (entry.active) {
        entry.active = false;
        entry.changed = true;
      }
      if (entry.clip == clip) chosen = &entry;
    }
  }
  if (!chosen) {
    // The cached sound is fetched at the first play that needs a buffer, so instances that are
    // never played take nothing from the cache.
    if (!cacheSound_) cacheSound_ = JtSoundCache::theCache().createCacheSound(geom());
    if (!cacheSound_) return kFailure;
    ComponentRef<Audio::Buffer2> buffer;
    const unsigned int loaded = cacheSound_->loadBuffer(clip, buffer.out());
    if (loaded & 0x80000000u) return loaded;
    if (!buffer) {
      logWarning(__LINE__, "Failed to create audio buffer");
      return Utils::raiseError(kFailure);
    }
    chosen = new PlayEntry;
    chosen->clip = clip;
    // Rounded to the same 1/65536 units that elapsed() returns, so the two compare exactly: 1.5
    // seconds is 98304 units.
    chosen->duration = wholeUnits(buffer->length());
    chosen->buffer = buffer;
    if (!entries_) entries_ = new Utils::Vector<PlayEntry*>;
    entries_->add(chosen);
  }
  chosen->start = now();
  chosen->mode = mode;
  chosen->voiceCount = 0;
  chosen->changed = true;
  chosen->active = true;
  return 0;
}

// Only marks the entries. Voices go on until the next render sees an inactive, changed entry and
// stops or fades them.
unsigned int JtSoundInstance::stop() {
  for (uint32_t i = 0; entries_ && i < entries_->count(); ++i) {
    PlayEntry& entry = *(*entries_)[i];
    if (!entry.active) continue;
    entry.active = false;
    entry.changed = true;
  }
  return 0;
}

double JtSoundInstance::elapsed(const PlayEntry& entry) {
  int64_t ticks = static_cast<int64_t>(static_cast<double>(now() - entry.start) * 65536.0);
  float pitch = 1.0f;
  // Time is scaled by pitch, because a raised pitch uses up the clip sooner. In units of 1/65536,
  // 2 seconds are 131072 ticks; at pitch 1.5 the factor is 98304, and the product shifted right by
  // 16 is 196608, or 3 seconds of clip.
  if (getPitch(pitch)) ticks = (ticks * static_cast<int64_t>(pitch * 65536.0f)) >> 16;
  return double(ticks) / 65536.0;
}

// This query also changes state: an entry without voices that does not loop and whose time is up
// is made inactive. That lets a sound no microphone hears still come to an end.
bool JtSoundInstance::playing() {
  bool any = false;
  for (uint32_t i = 0; entries_ && i < entries_->count(); ++i) {
    PlayEntry& entry = *(*entries_)[i];
    if (!entry.active) continue;
    if (entry.voiceCount > 0 || entry.mode == kLoop || elapsed(entry) < entry.duration) {
      any = true;
    } else {
      entry.active = false;
    }
  }
  return any;
}

// Looks at the instance's own effect, then its sound's, then its surroundings'. The microphone's
// effect is left out, since no microphone is involved here. When false is returned, pitch is
// untouched.
bool JtSoundInstance::getPitch(float& pitch) {
  JtOIDRef<JtAudioEffect> effect;
  JtAudioEffectManager::theManager().getAudioEffect(this, effect);
  if (!effect.valid() && cacheSound_) effect = cacheSound_->audioEffect;
  if (!effect.valid()) AudioEffectCache().effectFor(mover(), effect);
  const JtProtector<JtAudioEffect> pin(effect.demand());
  if (!pin.valid() || pin->effect() != JtAudioEffect::kPitch) return false;
  pitch = pin->floatEffectParameter(0, 0);
  return true;
}

void JtSoundInstance::endUnheard() {
  for (uint32_t i = 0; entries_ && i < entries_->count();) {
    PlayEntry* entry = (*entries_)[i];
    // Entries without a voice record for a microphone are not passed through that microphone's
    // render, so their end is judged by the clock. Looping entries have no end and stay.
    if (entry->mode != kLoop && entry->voices.empty() && elapsed(*entry) > entry->duration) {
      delete entry;
      // The next entry slides into this position, so the index advances only when nothing is
      // removed.
      entries_->removeAtOrdered(i);
    } else {
      ++i;
    }
  }
}

void JtSoundInstance::addMicrophone(JtMicrophone* microphone) {
  for (uint32_t i = 0; entries_ && i < entries_->count(); ++i) {
    MicrophoneVoice* heard = (*entries_)[i]->voiceOf(microphone);
    if (!heard) continue;
    if (!heard->voice) {
      heard->needsCreate = true;
    } else if (heard->voice->state() == Audio::kPlaying) {
      // The voice may be fading out after removeMicrophone(), so a microphone that returns in time
      // brings it back up to full level instead of starting it again.
      heard->voice->fadeTo(microphone->volume() + volume_, cacheSound_ ? cacheSound_->fadeIn : 0.0f);
    }
  }
}

// Returns true when the microphone may forget this instance at once, and false while a voice is
// still fading; the microphone must then keep rendering it until the voice falls silent.
bool JtSoundInstance::removeMicrophone(JtMicrophone* microphone, bool fade) {
  if (!entries_) return true;
  const float fadeTime = fade && cacheSound_ ? cacheSound_->fadeOut : 0.0f;
  bool fading = false;
  for (uint32_t i = 0; i < entries_->count(); ++i) {
    PlayEntry& entry = *(*entries_)[i];
    MicrophoneVoice* heard = entry.voiceOf(microphone);
    if (!heard || !heard->voice || heard->voice->state() != Audio::kPlaying) continue;
    if (fadeTime == 0.0f) {
      heard->voice->stop();
      if (entry.voiceCount > 0) --entry.voiceCount;
      // This invalidates the heard pointer, so it comes last in the branch.
      entry.removeVoiceOf(microphone);
    } else {
      heard->voice->fadeToAndStop(JtSoundCache::theCache().silenceVolume(), fadeTime);
      fading = true;
    }
  }
  return !fading;
}

// The instance's own effect, else its sound's, else the microphone's, else its cell's environment's.
void JtSoundInstance::findEffect(JtMicrophone* microphone, AudioEffectCache& effects, JtOIDRef<JtAudioEffect>& out) {
  JtAudioEffectManager& manager = JtAudioEffectManager::theManager();
  manager.getAudioEffect(this, out);
  if (!out.valid() && cacheSound_) out = cacheSound_->audioEffect;
  if (!out.valid()) manager.getAudioEffect(microphone, out);
  if (!out.valid()) effects.effectFor(mover(), out);
}

void JtSoundInstance::render(JtMicrophone* microphone, const JtProtector<JtMover>& microphoneMover,
                             const Maths::Vec3<float>& microphoneVelocity, AudioEffectCache& effects,
                             bool removeVoices, bool& stillPlaying) {
  stillPlaying = false;
  if (!entries_ || entries_->count() == 0) return;
  JtOIDRef<JtAudioEffect> effect;
  findEffect(microphone, effects, effect);
  const JtProtector<JtAudioEffect> effectPin(effect.demand());
  // The context is a plain pointer obtained from the effect, so the pin above has to outlive the
  // loop that uses it.
  Audio::Context2* context = effectPin.valid() ? effectPin->context() : nullptr;
  for (uint32_t i = 0; i < entries_->count();) {
    PlayEntry* entry = (*entries_)[i];
    if (renderEntry(*entry, microphone, microphoneMover, microphoneVelocity, context, removeVoices, stillPlaying)) {
      ++i;
    } else {
      delete entry;
      entries_->removeAtOrdered(i);
    }
  }
}

bool JtSoundInstance::renderEntry(PlayEntry& entry, JtMicrophone* microphone,
                                  const JtProtector<JtMover>& microphoneMover,
                                  const Maths::Vec3<float>& microphoneVelocity, Audio::Context2* context,
                                  bool removeVoices, bool& stillPlaying) {
  JtSoundCache& cache = JtSoundCache::theCache();
  MicrophoneVoice* heard = entry.voiceOf(microphone);
  if (!heard) {
    // Adding to the vector can move its elements, so the pointer is taken again from the new one.
    entry.voices.push_back(MicrophoneVoice{JtProtector<JtMicrophone>(microphone), nullptr, true});
    heard = &entry.voices.back();
  }
  if (heard->needsCreate) {
    Audio::Sound3D2* made = nullptr;
    if (cache.createSound3D(entry.buffer.get(), nullptr, &made) == 0 && made) {
      made->setLooping(entry.mode == kLoop);
      // A new voice is not playing yet. Marking the entry changed steers an active one to
      // startVoice() below instead of the branch that just updates a running voice.
      entry.changed = true;
    }
    heard->voice = made;
    heard->needsCreate = false;
  }
  if (!heard->voice) return false;
  Audio::Sound3D2* voice = heard->voice;
  const bool voicePlaying = voice->state() == Audio::kPlaying;
  if (entry.active && (!entry.changed || voicePlaying)) {
    if (microphone->changed()) voice->setVolume(microphone->volume() + volume_);
    ComponentRef<Audio::Context2> current;
    voice->context(current.out());
    // The context is set only when it differs from the one in use.
    if (current.get() != context) voice->setContext(context);
    place(voice, microphoneMover, microphoneVelocity);
  } else if (entry.active) {
    if (!startVoice(entry, *heard, microphone, context)) return false;
    place(voice, microphoneMover, microphoneVelocity);
  } else if (entry.changed && voicePlaying) {
    const float fadeOut = cacheSound_ ? cacheSound_->fadeOut : 0.0f;
    if (fadeOut == 0.0f) {
      voice->stop();
    } else {
      voice->fadeToAndStop(cache.silenceVolume(), fadeOut);
    }
  }
  if (voice->state() == Audio::kPlaying) {
    // Tells JtMicrophone::render() to keep this instance in its list even if its count has dropped
    // to zero, so a fade can finish.
    stillPlaying = true;
  } else {
    if (entry.voiceCount > 0) --entry.voiceCount;
    if (removeVoices) {
      // A microphone that has stopped listening loses its whole record; otherwise just the voice
      // is released and the record stays.
      entry.removeVoiceOf(microphone);
    } else {
      PlayEntry::release(*heard);
    }
  }
  // An entry that does not loop ends with its last started voice. A false result makes render()
  // delete the entry.
  if (entry.voiceCount == 0 && entry.mode != kLoop) entry.active = false;
  return entry.active;
}

// Starts the microphone's voice where the entry's time stands; false when the entry ends.
bool JtSoundInstance::startVoice(PlayEntry& entry, MicrophoneVoice& heard, JtMicrophone* microphone,
                                 Audio::Context2* context) {
  Audio::Sound3D2* voice = heard.voice;
  // The entry can hold a buffer whose data is no longer loaded. It cannot be played, so the voice
  // is released and the entry ends with a warning.
  if (!entry.buffer->loaded()) {
    PlayEntry::release(heard);
    const CacheSound* sound = cacheSound_;
    const char* name = sound && entry.clip < sound->clipNames.count() ? static_cast<const char*>(sound->clipNames[entry.clip]) : "";
    logWarning(__LINE__, "sound cache overflow, sound stopped for clip '%s'", name);
    return false;
  }
  voice->setContext(context);
  double seconds = static_cast<double>(now() - entry.start);
  const double length = voice->length();
  if (entry.mode == kLoop && length > 0.0 && length < seconds) {
    // Drops the whole passes already played: 10 seconds into a 4-second loop leaves 10 - 4 * 2 =
    // 2. The start moves to 2 seconds ago, so that later voices join at the same point.
    seconds -= length * std::floor(seconds / length);
    entry.start = now() - Utils::Time(seconds);
  }
  // A microphone that arrives late joins in the middle of the clip: a voice started 1.5 seconds
  // after play() begins at 1.5 seconds.
  const Com::Result started = seconds > 0.0 ? voice->playFrom(static_cast<float>(seconds)) : voice->play();
  if (Com::failed(started)) {
    PlayEntry::release(heard);
    return false;
  }
  ++entry.voiceCount;
  const float level = microphone->volume() + volume_;
  const float fadeIn = cacheSound_ ? cacheSound_->fadeIn : 0.0f;
  if (fadeIn > 0.0f) {
    // The voice is put at silence first, so that the fade climbs from there and not from the level
    // the voice happened to have.
    voice->setVolume(JtSoundCache::theCache().silenceVolume());
    voice->fadeTo(level, fadeIn);
  } else {
    voice->setVolume(level);
  }
  return true;
}

void JtSoundInstance::place(Audio::Sound3D2* voice, const JtProtector<JtMover>& microphoneMover,
                            const Maths::Vec3<float>& microphoneVelocity) {
  const JtProtector<JtMover> own(mover().demand());
  if (own.valid() && microphoneMover.valid()) {
    const Maths::Vec3<float> at = own->position(JtOIDRef<JtMover>(microphoneMover->JtStorableBase::self()));
    const Maths::Vec3<float> moving = own->effectiveVelocity();
    voice->setPosition(at);
    // The velocity is relative to the microphone: a sound moving at 5 along x and a microphone at
    // 2 give 3.
    voice->setVelocity(Maths::Vec3<float>(moving.x - microphoneVelocity.x, moving.y - microphoneVelocity.y,
                                          moving.z - microphoneVelocity.z));
  }
  if (cacheSound_) {
    // Set on each pass, and even when a mover is unavailable, so that edits to the sound's
    // distances reach running voices.
    voice->setMinDistance(cacheSound_->minDistance);
    voice->setMaxDistance(cacheSound_->maxDistance);
  }
}

void JtSoundInstance::finishRendering() {
  for (uint32_t i = 0; entries_ && i < entries_->count(); ++i) {
    PlayEntry& entry = *(*entries_)[i];
    if (cacheSound_) cacheSound_->touchBuffer(entry.clip);
    // Each microphone's pass tests this flag, so clearing it between two microphones would hide
    // the change from the second.
    entry.changed = false;
  }
}

void JtSoundInstance::unplug() {
  JtBody::unplug();
  for (uint32_t i = 0; entries_ && i < entries_->count(); ++i) {
    PlayEntry& entry = *(*entries_)[i];
    if (!entry.active) continue;
    for (MicrophoneVoice& heard : entry.voices) {
      if (heard.voice) heard.voice->stop();
    }
  }
  // Deleting the entries releases the voices stopped above. Nothing fades here.
  clearEntries();
}

JtOIDRef<JtBody> JtSoundInstance::clone(const JtOIDRef<JtMover>& onMover) const {
  JtProtector<JtSoundInstance> copy(new JtSoundInstance(onMover, sound()));
  copy->multiChannel_ = multiChannel_;
  copy->volume_ = volume_;
  // Carries over caps changed since construction, which the constructor would have set to their
  // usual values. Entries are not copied, so the clone is silent until it is played.
  copy->setCaps(caps());
  JtOIDRef<JtAudioEffect> effect;
  JtAudioEffectManager& manager = JtAudioEffectManager::theManager();
  if (manager.getAudioEffect(this, effect) == 0 && effect.valid()) manager.setAudioEffect(&*copy, effect);
  return copy->JtBody::self();
}

unsigned int JtSoundInstance::voiceCount(unsigned int entry) const {
  return entries_ && entry < entries_->count() ? (*entries_)[entry]->voiceCount : 0;
}

Audio::Sound3D2* JtSoundInstance::voice(unsigned int entry, const JtMicrophone* microphone) const {
  if (!entries_ || entry >= entries_->count()) return nullptr;
  const MicrophoneVoice* heard = (*entries_)[entry]->voiceOf(microphone);
  return heard ? heard->voice : nullptr;
}

unsigned int JtSoundInstance::pack(DStream& stream) const {
  JtBody::pack(stream);
  stream.put(volume_);
  return stream.put(static_cast<unsigned char>(multiChannel_ ? 1 : 0));
}

unsigned int JtSoundInstance::unpack(DStream& stream) {
  unsigned int result = JtBody::unpack(stream);
  unsigned char multi = 0;
  if (result == 0) result = stream.get(volume_);
  if (result == 0) result = stream.get(multi);
  multiChannel_ = multi != 0;
  return result;
}

// Microphones.

JT_WORLD_REGISTER_PACKED(JtMicrophone)

JtMicrophone::JtMicrophone() : type_(1), volume_(0.0f), changed_(false) { takeListenerCaps(); }

JtMicrophone::JtMicrophone(const JtOIDRef<JtMover>& mover)
    : JtBody(mover, JtOIDRef<JtGeom>()), type_(1), volume_(0.0f), changed_(false) {
  takeListenerCaps();
}

JtMicrophone::JtMicrophone(const JtOIDRef<JtGeom>& geom) : JtBody(geom), type_(1), volume_(0.0f), changed_(false) {
  takeListenerCaps();
}

JtMicrophone::JtMicrophone(JtRegBlank* blank) : JtBody(blank), type_(1), volume_(0.0f), changed_(false) {}

JtMicrophone::JtMicrophone(const JtMicrophone& other)
    : JtBody(other), type_(other.type_), volume_(other.volume_), changed_(false) {}

JtMicrophone& JtMicrophone::operator=(const JtMicrophone& other) {
  if (this == &other) return *this;
  JtBody::operator=(other);
  type_ = other.type_;
  volume_ = other.volume_;
  return *this;
}

JtMicrophone::~JtMicrophone() { JtAudioEffectManager::theManager().remove(this); }

void JtMicrophone::takeListenerCaps() { setCaps((caps() | kListener) & ~kLightable); }

unsigned int JtMicrophone::setType(uint32_t type) {
  type_ = type;
  modified(true);
  return 0;
}

void JtMicrophone::setVolume(float volume) {
  volume_ = volume;
  // Voices take the new volume at the next render, which clears the flag after the last heard
  // sound has seen it.
  changed_ = true;
  modified(true);
}

// A microphone is a point, so its box has no extent.
Maths::Box3f JtMicrophone::computeBox() const { return Maths::Box3f(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f); }

void JtMicrophone::addSound(JtBody* sound) {
  // The cast below is unchecked, so a body of another brand is turned away first.
  if (!sound || sound->brand() != JtSoundInstance::mybrand()) return;
  JtSoundInstance* instance = static_cast<JtSoundInstance*>(sound);
  uint32_t at = 0;
  const HeardSound heard{JtProtector<JtSoundInstance>(instance), 0};
  if (!heard_.locate(heard, at)) at = heard_.add(heard);
  // The count tracks how many times the sound was added, so the instance is told only when it
  // rises from zero. That includes a sound still in the list at zero because it is fading out.
  if (heard_[at].count == 0) instance->addMicrophone(this);
  ++heard_[at].count;
}

void JtMicrophone::removeSound(JtBody* sound) {
  if (!sound || sound->brand() != JtSoundInstance::mybrand()) return;
  JtSoundInstance* instance = static_cast<JtSoundInstance*>(sound);
  uint32_t at = 0;
  if (!heard_.locate(HeardSound{JtProtector<JtSoundInstance>(instance), 0}, at) || heard_[at].count == 0) return;
  // Added twice and removed once, a sound has a count of 1 and is still heard. At zero it leaves
  // the list at once if nothing is fading; otherwise it stays at zero and render() removes it
  // later.
  if (--heard_[at].count == 0 && instance->removeMicrophone(this, true)) heard_.removeAtOrdered(at);
}

void JtMicrophone::render(const JtProtector<JtMover>& mover, Utils::Vector<JtProtector<JtSoundInstance>>& rendered,
                          AudioEffectCache& effects) {
  const Maths::Vec3<float> velocity = mover->effectiveVelocity();
  for (uint32_t i = 0; i < heard_.count();) {
    // A copy of the protector, so the instance stays held even when its list element is removed
    // below.
    const JtProtector<JtSoundInstance> instance = heard_[i].sound;
    rendered.add(instance);
    const bool removeVoices = heard_[i].count == 0;
    bool stillPlaying = false;
    instance->render(this, mover, velocity, effects, removeVoices, stillPlaying);
    if (!removeVoices || stillPlaying) {
      ++i;
    } else {
      heard_.removeAtOrdered(i);
    }
  }
  changed_ = false;
}

void JtMicrophone::unplug() {
  JtBody::unplug();
  // No fade is asked for, because the list is cleared next and no later render could see a fade
  // through.
  for (uint32_t i = 0; i < heard_.count(); ++i) heard_[i].sound->removeMicrophone(this, false);
  heard_.clear();
}

JtOIDRef<JtBody> JtMicrophone::clone(const JtOIDRef<JtMover>& onMover) const {
  JtProtector<JtMicrophone> copy(new JtMicrophone(onMover));
  copy->type_ = type_;
  copy->volume_ = volume_;
  copy->setCaps(caps());
  JtOIDRef<JtAudioEffect> effect;
  JtAudioEffectManager& manager = JtAudioEffectManager::theManager();
  if (manager.getAudioEffect(this, effect) == 0 && effect.valid()) manager.setAudioEffect(&*copy, effect);
  return copy->JtBody::self();
}

unsigned int JtMicrophone::pack(DStream& stream) const {
  JtBody::pack(stream);
  stream.put(type_);
  return stream.put(volume_);
}

unsigned int JtMicrophone::unpack(DStream& stream) {
  unsigned int result = JtBody::unpack(stream);
  if (result == 0) result = stream.get(type_);
  if (result == 0) result = stream.get(volume_);
  return result;
}
