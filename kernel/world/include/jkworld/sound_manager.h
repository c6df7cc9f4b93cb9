// The world's sound: audio effects (stored objects that choose an effect of the audio components and keep
// its parameters), the managers of which effect and which ambient sound belong to which object (connections
// of the knowledge base, read once and remembered), and the sound cache, through which every sound object
// reaches the jaudio device: audio buffers kept in the sound memory by last use, the sounds that instances
// play, the simple sounds playing, and the per-frame sound render of the microphones the world drew.
#pragma once

#include <cstdint>
#include <map>

#include "jkkb/knowable.h"
#include "jkstore/oid_ref.h"
#include "jkworld/export.h"
#include "jkworld/world_class.h"
#include "jutils/kernel_string.h"
#include "jutils/vector.h"

namespace AudioData {
class AudioDataLocation;
}  // namespace AudioData

namespace Audio {
class Buffer2;
class Context2;
class Device2;
class Listener2;
class SimpleSound2;
class Sound3D2;
}  // namespace Audio

class JtClip;
class JtEnvironment;
class JtGeom;
class JtMicrophone;
class JtMover;
class JtCell;
class JtSimpleSound;
class JtSound;
class JtSoundInstance;

// Result codes of the world's sound.
constexpr unsigned int kJtAudioSourceUnusable = 0x80040708u;
constexpr unsigned int kJtAudioTooLarge = 0x80040709u;

class JKWORLD_API JtAudioEffect : public JtKnowable<JtAudioEffect> {
  JT_WORLD_IMAGE_MEMBERS(JtAudioEffect, 835)

 public:
  // The effect that changes the playback rate by its float parameter 0, and the reverb that keeps its int
  // parameter 1.
  static constexpr uint32_t kPitch = 1;
  static constexpr uint32_t kReverb = 3;

  // A new stored object with effect 0 and a context of its own.
  JtAudioEffect();
  // The blank prototype: no record, and no context.
  explicit JtAudioEffect(JtRegBlank* blank);
  // A copy takes its own reference on the context.
  JtAudioEffect(const JtAudioEffect& other);
  JtAudioEffect& operator=(const JtAudioEffect& other);
  ~JtAudioEffect() override;

  // A new context, given the stored effect number and parameter.
  void loaded() override;

  uint32_t effect() const { return effect_; }
  // The context's refusal, with nothing changed; else 0, the number stored (also when it is the same).
  unsigned int setEffect(uint32_t number);
  // The stored parameter for the pitch's float 0 and the reverb's int 1; else the context's value.
  float floatEffectParameter(unsigned int index, unsigned int subIndex) const;
  int intEffectParameter(unsigned int index, unsigned int subIndex) const;
  // 0: the value goes to the context; the pitch's float 0 and the reverb's int 1 are also stored.
  unsigned int setFloatEffectParameter(unsigned int index, unsigned int subIndex, float value);
  unsigned int setIntEffectParameter(unsigned int index, unsigned int subIndex, int value);
  // 0; the context with a reference of the caller's, or null.
  unsigned int getContext(Audio::Context2** context) const;
  // The context itself, no reference added; may be null. Contexts are kept beside the objects, whose memory
  // is their stored layout.
  Audio::Context2* context() const;

 private:
  void makeContext();

  uint32_t effect_;
  uint32_t parameter_;
};

// Which audio effect belongs to each environment, sound, microphone, simple sound and sound instance: the
// relation "__AudioEffectSound" of the knowledge base, remembered per object (a miss as well).
class JKWORLD_API JtAudioEffectManager {
 public:
  static JtAudioEffectManager& theManager();

  // 0x80000003 for a null object; 0 with the remembered answer; else the knowledge base is asked, and 0
  // with an effect found, 0x80000000 without (remembered, so the next call gives 0 and null).
  unsigned int getAudioEffect(const JtEnvironment* object, JtOIDRef<JtAudioEffect>& out);
  unsigned int getAudioEffect(const JtSound* object, JtOIDRef<JtAudioEffect>& out);
  unsigned int getAudioEffect(const JtMicrophone* object, JtOIDRef<JtAudioEffect>& out);
  unsigned int getAudioEffect(const JtSimpleSound* object, JtOIDRef<JtAudioEffect>& out);
  unsigned int getAudioEffect(const JtSoundInstance* object, JtOIDRef<JtAudioEffect>& out);
  // Remembers the effect (null clears) and replaces the object's connections by one to it when both have
  // concepts. A sound's cache sound and a playing simple sound take it at once.
  void setAudioEffect(JtEnvironment* object, const JtOIDRef<JtAudioEffect>& effect);
  void setAudioEffect(JtSound* object, const JtOIDRef<JtAudioEffect>& effect);
  void setAudioEffect(JtMicrophone* object, const JtOIDRef<JtAudioEffect>& effect);
  void setAudioEffect(JtSimpleSound* object, const JtOIDRef<JtAudioEffect>& effect);
  void setAudioEffect(JtSoundInstance* object, const JtOIDRef<JtAudioEffect>& effect);
  // Forgets what was remembered of the object; the connection stays.
  void remove(const void* object);
  void shutdown();

 private:
  using Map = std::map<const void*, JtOIDRef<JtAudioEffect>>;

  JtAudioEffectManager() = default;
  unsigned int get(Map& map, const void* object, const JtOIDRefBase& self, JtOIDRef<JtAudioEffect>& out);
  void set(Map& map, const void* object, const JtOIDRefBase& self, const JtOIDRef<JtAudioEffect>& effect);

  Map environments_;
  Map sounds_;
  Map microphones_;
  Map simpleSounds_;
  Map instances_;
};

// Which simple sound plays as the ambient sound of each environment (the relation "__AmbientSound"), and the
// ambient volume every ambient sound is given as its volume modulator.
class JKWORLD_API JtAmbientManager {
 public:
  static JtAmbientManager& theManager();

  // The remembered answer (null when there is none), asking the knowledge base the first time.
  const JtOIDRef<JtSimpleSound>& ambientSound(const JtEnvironment* environment);
  void setAmbientSound(JtEnvironment* environment, const JtOIDRef<JtSimpleSound>& sound);
  float volume() const { return volume_; }
  unsigned int setVolume(float volume);
  void remove(const JtEnvironment* environment);
  void shutdown();

 private:
  JtAmbientManager() : volume_(0.0f) {}

  std::map<const void*, JtOIDRef<JtSimpleSound>> sounds_;
  float volume_;
};

// A buffer of the cache: the sound or simple sound, and the clip index of a sound (0 for a simple sound).
struct JKWORLD_API BufferKey {
  bool operator<(const BufferKey& other) const {
    return object < other.object || (!(other.object < object) && index < other.index);
  }
  JtOIDRefBase object;
  uint32_t index = 0;
};

// What the cache keeps of a sound that instances play.
class JKWORLD_API CacheSound {
 public:
  explicit CacheSound(const JtSound& sound);
  CacheSound(const CacheSound&) = delete;
  CacheSound& operator=(const CacheSound&) = delete;

  // The clip's buffer from the cache, made on the first request (3-D, from the clip found by name).
  unsigned int loadBuffer(unsigned int index, Audio::Buffer2** out);
  // Makes the clip's buffer the most recently used.
  void touchBuffer(unsigned int index);

  JtOIDRef<JtSound> sound;
  JtOIDRef<JtAudioEffect> audioEffect;
  float fadeIn;
  float fadeOut;
  float minDistance;
  float maxDistance;
  Utils::Vector<String> clipNames;
};

// The record of a playing simple sound.
struct JKWORLD_API JtSimpleSoundPlayback {
  JtSimpleSoundPlayback() = default;
  JtSimpleSoundPlayback(const JtSimpleSoundPlayback& other);
  JtSimpleSoundPlayback& operator=(const JtSimpleSoundPlayback& other);
  ~JtSimpleSoundPlayback();

  Audio::SimpleSound2* voice = nullptr;
  float fadeOutTime = 0.0f;
  // Seconds of play position where the fade-out starts; -1 for none.
  float fadeOutStart = -1.0f;
  bool stopping = false;
};

// The audio effect of a mover's cell's environment, asked of the manager once per change of cell along one
// frame's render.
class JKWORLD_API AudioEffectCache {
 public:
  // 0x80000003 for a null mover or one without a cell; else 0 and the effect (null for a cell without an
  // environment or without an effect).
  unsigned int effectFor(const JtOIDRef<JtMover>& mover, JtOIDRef<JtAudioEffect>& out);

 private:
  JtOIDRef<JtMover> lastMover_;
  JtOIDRef<JtCell> lastCell_;
  JtOIDRef<JtAudioEffect> effect_;
};

class JKWORLD_API JtSoundCache {
 public:
  // Flags of a buffer request.
  static constexpr unsigned int kTwoDimensional = 1;
  static constexpr unsigned int kThreeDimensional = 2;

  static JtSoundCache& theCache();
  // The cache once something has asked for it, else null: a change to a sound that nothing has played yet
  // needs no cache, and so opens no sound device.
  static JtSoundCache* existing();

  JtSoundCache(const JtSoundCache&) = delete;
  JtSoundCache& operator=(const JtSoundCache&) = delete;
  ~JtSoundCache();

  // The jaudio device was made.
  bool valid() const { return valid_; }

  // A buffer from the clip or, without one, the file (see the failure table of the sound cache): on success
  // `out` holds a reference of the caller's and the cache keeps one.
  unsigned int createBuffer(const BufferKey& key, JtClip* clip, const char* path, unsigned int flags,
                            Audio::Buffer2** out);
  // 0x80000000 for an unknown key; else 0, `out` (when given) the buffer with a reference of the caller's, or
  // null for a key whose source failed. A found buffer becomes the most recently used.
  unsigned int getBuffer(const BufferKey& key, Audio::Buffer2** out);
  // Unloads and forgets the key's buffer (or failure); an unknown key does nothing.
  void removeBuffer(const BufferKey& key);

  CacheSound* createCacheSound(const JtOIDRef<JtGeom>& sound);
  CacheSound* findCacheSound(const JtOIDRef<JtGeom>& sound) const;
  unsigned int recycle(const JtOIDRef<JtGeom>& sound);

  JtSimpleSoundPlayback* addSound(const JtOIDRef<JtSimpleSound>& sound, const JtSimpleSoundPlayback& playback);
  unsigned int getSound(const JtOIDRef<JtSimpleSound>& sound, JtSimpleSoundPlayback** out);

  unsigned int createSound2D(Audio::Buffer2* buffer, Audio::Context2* context, Audio::SimpleSound2** out);
  unsigned int createSound3D(Audio::Buffer2* buffer, Audio::Context2* context, Audio::Sound3D2** out);
  float silenceVolume() const;

  // The frame's microphones: emptied before the world is drawn, added as the cells that hold them are drawn.
  void start();
  void add(const JtProtector<JtMicrophone>& microphone);
  unsigned int microphoneCount() const { return microphones_.count(); }
  // Once a frame after the world is drawn.
  void render();
  void shutdown();

 private:
  struct BufferRecord;
  struct Users {
    CacheSound* sound;
    uint32_t count;
  };

  JtSoundCache();
  // Records the key as failed; logs the format with `what` when there is one, and raises the code if asked.
  unsigned int refuse(const BufferKey& key, const char* format, const char* what, unsigned int code, bool raise);
  unsigned int locate(JtClip* clip, const BufferKey& key, AudioData::AudioDataLocation** location,
                      struct JIF_FileHandle** file);
  unsigned int loadRecord(BufferRecord* record, AudioData::AudioDataLocation* location, bool fromClip,
                          unsigned int flags, const char* description);
  unsigned int makeRoom(unsigned int needed, const char* description);
  void drop(BufferRecord* record);
  void touch(BufferRecord* record);
  void renderMicrophones(Utils::Vector<JtProtector<JtSimpleSound>>& wanted);
  void wantAmbientOf(JtMover& mover, Utils::Vector<JtProtector<JtSimpleSound>>& wanted);
  void mergeAmbient(Utils::Vector<JtProtector<JtSimpleSound>>& wanted);
  void applyAmbientLevel();
  void renderPlaybacks();

  bool valid_;
  std::map<JtOIDRef<JtGeom>, Users> sounds_;
  // In order of last use, the least recently used first.
  Utils::Vector<BufferRecord*> buffers_;
  std::map<BufferKey, BufferRecord*> bufferMap_;
  Utils::Vector<JtProtector<JtMicrophone>> microphones_;
  Utils::Vector<JtProtector<JtSimpleSound>> ambient_;
  std::map<JtOIDRef<JtSimpleSound>, JtSimpleSoundPlayback> playbacks_;
  float ambientLevel_;
  Audio::Listener2* listener_;
  Audio::Device2* device_;
};
