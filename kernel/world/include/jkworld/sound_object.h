// Positional sound. A sound is the geom of a list of audio clips (by name) with the distances over which it
// is heard and its fade times; a sound instance places it on a mover and plays its clips; a microphone is a
// body that hears, from its own mover, the instances whose range it is in. Each (clip played, microphone)
// pair that is heard has a 3-D voice of its own placed relative to that microphone. A sample iterator is a
// stored cursor over a sound's clips.
#pragma once

#include <cstdint>

#include "jkstore/oid_ref.h"
#include "jkwheels/label.h"
#include "jkworld/body.h"
#include "jkworld/export.h"
#include "jkworld/geom.h"
#include "jkworld/world_class.h"
#include "jmaths/vec.h"
#include "jutils/time.h"
#include "jutils/vector.h"

namespace Audio {
class Buffer2;
class Context2;
class Sound3D2;
}  // namespace Audio

class AudioEffectCache;
class CacheSound;
class JtAudioEffect;
class JtMicrophone;
class JtSampleIterator;
class JtSoundInstance;

class JKWORLD_API JtSound : public JtGeom {
  JT_WORLD_PACKED_MEMBERS(JtSound, 590)

 public:
  // A new stored object: heard from 10 to 100 units, no fades, no clips; audible, neither visible nor lit.
  JtSound();
  // The blank prototype: no record, caps 0, and nothing owned.
  explicit JtSound(JtRegBlank* blank);
  JtSound(const JtSound& other) = default;
  JtSound& operator=(const JtSound& other) = default;
  // Forgets the sound's audio effect.
  ~JtSound() override;

  bool rayIntersect(const Maths::Rayf& ray, bool nearest, unsigned int mode, JtIntersection& hit, float near,
                    float far) const override;
  bool sphereIntersect(const Maths::Sphere3f& sphere, JtIntersection& hit) const override;
  // Every named clip found becomes a dependency of the load.
  void preLoad(JtSimpleLoadObject* request) override;
  void postLoad(Utils::Vector<JtOIDRefBase>&) override {}
  // The cube of half-size the maximum distance.
  Maths::Box3f box() const override;
  void disabled(bool, JtBody*) override {}
  using JtGeomCaps::disabled;

  float minDistance() const { return minDistance_; }
  float maxDistance() const { return maxDistance_; }
  float fadeIn() const { return fadeIn_; }
  float fadeOut() const { return fadeOut_; }
  // Each 0; a change reaches the cache's record of the sound.
  unsigned int setMinDistance(float distance);
  unsigned int setMaxDistance(float distance);
  unsigned int setFade(float fadeIn, float fadeOut);

  unsigned int clipCount() const { return clips_.count(); }
  const Label& clip(unsigned int i) const { return clips_[i]; }
  // The new clip's index.
  unsigned int addClip(const char* name);
  // 0x80000003, and nothing changes, for an index at or past the clip count; else 0. A new name drops the
  // clip's cached buffer.
  unsigned int setClip(unsigned int index, const char* name);
  // Later clips move down; their cached buffers are dropped. An index out of range does nothing.
  void removeClip(unsigned int index);
  // Makes the cache's 3-D buffer of every named clip found that it does not know yet.
  void loadAllBuffers();
  // The sound's stored cursor, made on first use.
  JtOIDRef<JtSampleIterator> sIterator();

  JtOIDRef<JtSound> self() const { return JtOIDRef<JtSound>(JtStorableBase::self()); }
  using JtStorableBase::self;

 private:
  void dropBuffers(unsigned int first, unsigned int last);

  float minDistance_;
  float maxDistance_;
  float fadeIn_;
  float fadeOut_;
  JtOIDRef<JtSampleIterator> sampleIterator_;
  Utils::Vector<Label> clips_;
};

class JKWORLD_API JtSampleIterator : public JtStorable<JtSampleIterator> {
  JT_WORLD_IMAGE_MEMBERS(JtSampleIterator, 415)

 public:
  // A new stored object.
  JtSampleIterator();
  // The blank prototype: no record, and nothing owned.
  explicit JtSampleIterator(JtRegBlank* blank);
  JtSampleIterator(const JtSampleIterator& other) = default;
  JtSampleIterator& operator=(const JtSampleIterator& other) = default;
  // Drops the stack.
  ~JtSampleIterator() override;

  // A new stored cursor on the sound's clips at index 0 with an empty stack.
  explicit JtSampleIterator(const JtOIDRef<JtSound>& sound);

  // Stacks the current index. The stack is not stored: it is kept beside the object, whose memory is its
  // stored layout.
  void push();
  // Makes the last stacked index current and unstacks it; an empty stack changes nothing.
  void pop();
  // The sound's clip count; the sound is made resident for the call.
  unsigned int size() const;
  bool valid() const { return index_ < size(); }
  // Sets the index; whether it is below size().
  bool setIndex(unsigned int i);
  unsigned int index() const { return index_; }
  // One on, without bound: a walk ends when valid() turns false.
  unsigned int inc();
  // The name at the index; null past the end or for an empty name.
  const char* clip() const;
  // A null name at the last clip removes it; else the clip at the index takes the name (0x80000003 past the
  // end, nothing changed).
  unsigned int setClip(const char* name);
  // Appends the clip and moves to it; its index.
  unsigned int addClip(const char* name);

 private:
  JtOIDRef<JtSound> sound_;
  uint32_t index_;
};

class JKWORLD_API JtSoundInstance : public JtBody {
  JT_WORLD_PACKED_MEMBERS(JtSoundInstance, 1095)

 public:
  // How a clip plays.
  enum ReplayMode : uint32_t { kOnce = 0, kLoop = 1 };

  // A new stored object: audible and never lit.
  JtSoundInstance();
  // A new stored object placing the geom, not yet on a mover: its caps word, audible and never lit.
  explicit JtSoundInstance(const JtOIDRef<JtGeom>& geom);
  // A new stored object placing the sound on the mover: audible and never lit.
  JtSoundInstance(const JtOIDRef<JtMover>& mover, const JtOIDRef<JtSound>& sound);
  // The blank prototype: no record, and nothing owned.
  explicit JtSoundInstance(JtRegBlank* blank);
  // Copies start with nothing playing.
  JtSoundInstance(const JtSoundInstance& other);
  JtSoundInstance& operator=(const JtSoundInstance& other);
  ~JtSoundInstance() override;

  JtOIDRef<JtSound> sound() const { return JtOIDRef<JtSound>(geom()); }
  float volume() const { return volume_; }
  bool multiChannel() const { return multiChannel_; }
  unsigned int setVolume(float volume);
  unsigned int setMultiChannel(bool on);

  // Starts the clip at the next render (a single-channel instance stops what it played); the cache's code
  // when the clip's buffer cannot be had.
  unsigned int play(unsigned int clip, ReplayMode mode);
  unsigned int stop();
  bool playing();
  // The pitch factor of the effect that applies, when it is the pitch effect.
  bool getPitch(float& pitch);
  // Drops the one-shot entries that no microphone hears once their time has run out.
  void endUnheard();

  // For the microphones: one coming into range fades back in, one leaving fades out (true when no voice of
  // it still fades).
  void addMicrophone(JtMicrophone* microphone);
  bool removeMicrophone(JtMicrophone* microphone, bool fade);
  void render(JtMicrophone* microphone, const JtProtector<JtMover>& microphoneMover,
              const Maths::Vec3<float>& microphoneVelocity, AudioEffectCache& effects, bool removeVoices,
              bool& stillPlaying);
  void finishRendering();

  void unplug() override;
  JtOIDRef<JtBody> clone(const JtOIDRef<JtMover>& onMover) const override;

  // What tests see of the play list: entries, and the voices of an entry.
  unsigned int entryCount() const { return entries_ ? entries_->count() : 0; }
  unsigned int voiceCount(unsigned int entry) const;
  Audio::Sound3D2* voice(unsigned int entry, const JtMicrophone* microphone) const;

  JtOIDRef<JtSoundInstance> self() const { return JtOIDRef<JtSoundInstance>(JtStorableBase::self()); }
  using JtStorableBase::self;

 private:
  struct MicrophoneVoice;
  struct PlayEntry;

  void takeSoundCaps();
  // Seconds since the entry started, scaled by the pitch factor.
  double elapsed(const PlayEntry& entry);
  void findEffect(JtMicrophone* microphone, AudioEffectCache& effects, JtOIDRef<JtAudioEffect>& out);
  // False when the entry ends.
  bool renderEntry(PlayEntry& entry, JtMicrophone* microphone, const JtProtector<JtMover>& microphoneMover,
                   const Maths::Vec3<float>& microphoneVelocity, Audio::Context2* context, bool removeVoices,
                   bool& stillPlaying);
  bool startVoice(PlayEntry& entry, MicrophoneVoice& heard, JtMicrophone* microphone, Audio::Context2* context);
  void place(Audio::Sound3D2* voice, const JtProtector<JtMover>& microphoneMover,
             const Maths::Vec3<float>& microphoneVelocity);
  void clearEntries();

  float volume_;
  bool multiChannel_;
  Utils::Vector<PlayEntry*>* entries_;
  CacheSound* cacheSound_;
};

class JKWORLD_API JtMicrophone : public JtBody {
  JT_WORLD_PACKED_MEMBERS(JtMicrophone, 1185)

 public:
  // A new stored object: a listener, never lit, a point at its mover's origin.
  JtMicrophone();
  explicit JtMicrophone(const JtOIDRef<JtMover>& mover);
  // A new stored object placing the geom, not yet on a mover: its caps word, a listener, never lit.
  explicit JtMicrophone(const JtOIDRef<JtGeom>& geom);
  // The blank prototype: no record, and nothing owned.
  explicit JtMicrophone(JtRegBlank* blank);
  // Copies hear nothing yet.
  JtMicrophone(const JtMicrophone& other);
  JtMicrophone& operator=(const JtMicrophone& other);
  ~JtMicrophone() override;

  uint32_t type() const { return type_; }
  unsigned int setType(uint32_t type);
  float volume() const { return volume_; }
  // Marks the microphone changed, also for the same volume.
  void setVolume(float volume);
  bool changed() const { return changed_; }

  // The sound instances the microphone overlaps, each counted once for every key that overlaps it.
  void addSound(JtBody* sound);
  void removeSound(JtBody* sound);
  unsigned int soundCount() const { return heard_.count(); }
  JtBody* sound(unsigned int i) const { return &*heard_[i].sound; }
  unsigned int soundUses(unsigned int i) const { return heard_[i].count; }

  // Renders every instance it hears, adding each to the frame's list.
  void render(const JtProtector<JtMover>& mover, Utils::Vector<JtProtector<JtSoundInstance>>& rendered,
              AudioEffectCache& effects);

  Maths::Box3f computeBox() const override;
  void unplug() override;
  JtOIDRef<JtBody> clone(const JtOIDRef<JtMover>& onMover) const override;

  JtOIDRef<JtMicrophone> self() const { return JtOIDRef<JtMicrophone>(JtStorableBase::self()); }
  using JtStorableBase::self;

 private:
  struct HeardSound {
    bool operator==(const HeardSound& other) const { return sound == other.sound; }
    JtProtector<JtSoundInstance> sound;
    unsigned int count = 0;
  };

  void takeListenerCaps();

  uint32_t type_;
  float volume_;
  bool changed_;
  Utils::Vector<HeardSound> heard_;
};
