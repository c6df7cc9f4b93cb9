// The bodies of the world media: sound and particle instances, microphones and transition instances (cluster
// instances have a header of their own). Like every body they pack themselves.
#pragma once

#include <cstdint>

#include "jkstore/oid_ref.h"
#include "jkworld/body.h"
#include "jkworld/cluster.h"
#include "jkworld/export.h"
#include "jkworld/world_class.h"
#include "jutils/vector.h"

class JtSound;

class JKWORLD_API JtSoundInstance : public JtBody {
  JT_WORLD_PACKED_MEMBERS(JtSoundInstance, 1095)

 public:
  // A new stored object: audible and never lit.
  JtSoundInstance();
  // A new stored object placing the sound: its caps word, audible and never lit.
  explicit JtSoundInstance(const JtOIDRef<JtGeom>& geom);
  // The blank prototype: no record, and nothing owned.
  explicit JtSoundInstance(JtRegBlank* blank);
  JtSoundInstance(const JtSoundInstance& other) = default;
  JtSoundInstance& operator=(const JtSoundInstance& other) = default;
  ~JtSoundInstance() override = default;

  // A new reference to the sound the instance plays.
  JtOIDRef<JtSound> sound() const { return sound_; }

  JtOIDRef<JtSoundInstance> self() const { return JtOIDRef<JtSoundInstance>(JtStorableBase::self()); }
  using JtStorableBase::self;

 private:
  void takeSoundCaps();

  JtOIDRef<JtSound> sound_;
};

class JKWORLD_API JtMicrophone : public JtBody {
  JT_WORLD_PACKED_MEMBERS(JtMicrophone, 1185)

 public:
  // A new stored object: a listener, never lit.
  JtMicrophone();
  // A new stored object placing the geom: its caps word, a listener, never lit.
  explicit JtMicrophone(const JtOIDRef<JtGeom>& geom);
  // The blank prototype: no record, and nothing owned.
  explicit JtMicrophone(JtRegBlank* blank);
  JtMicrophone(const JtMicrophone& other) = default;
  JtMicrophone& operator=(const JtMicrophone& other) = default;
  ~JtMicrophone() override = default;

  JtOIDRef<JtMicrophone> self() const { return JtOIDRef<JtMicrophone>(JtStorableBase::self()); }
  using JtStorableBase::self;

  bool changed() const { return changed_; }

  // The sound instances the microphone overlaps, each counted once for every key that overlaps it.
  void addSound(JtBody* sound);
  void removeSound(JtBody* sound);
  unsigned int soundCount() const { return sounds_.count(); }
  JtBody* sound(unsigned int i) const { return &*sounds_[i].sound; }
  unsigned int soundUses(unsigned int i) const { return sounds_[i].count; }

 private:
  struct HeardSound {
    bool operator==(const HeardSound& other) const { return sound == other.sound; }
    JtProtector<JtBody> sound;
    unsigned int count = 0;
  };

  void takeListenerCaps();

  bool changed_;
  Utils::Vector<HeardSound> sounds_;
};

class JKWORLD_API JtFxInstance : public JtBody {
  JT_WORLD_PACKED_MEMBERS(JtFxInstance, 2085)

 public:
  // A new stored object.
  JtFxInstance();
  // The blank prototype: no record, and nothing owned.
  explicit JtFxInstance(JtRegBlank* blank);
  JtFxInstance(const JtFxInstance& other) = default;
  JtFxInstance& operator=(const JtFxInstance& other) = default;
  ~JtFxInstance() override = default;

  JtOIDRef<JtFxInstance> self() const { return JtOIDRef<JtFxInstance>(JtStorableBase::self()); }
  using JtStorableBase::self;
};

class JKWORLD_API JtTransitionInstance : public JtBody {
  JT_WORLD_PACKED_MEMBERS(JtTransitionInstance, 2265)

 public:
  // A new stored object.
  JtTransitionInstance();
  // The blank prototype: no record, and nothing owned.
  explicit JtTransitionInstance(JtRegBlank* blank);
  JtTransitionInstance(const JtTransitionInstance& other) = default;
  JtTransitionInstance& operator=(const JtTransitionInstance& other) = default;
  ~JtTransitionInstance() override = default;
};

