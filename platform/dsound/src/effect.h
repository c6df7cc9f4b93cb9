// A buffer's effect: one of the standard effects with its values, played through OpenAL Soft's effects
// extension. The buffer holds the effect and tells it when it lets go; the caller may hold its interface
// longer, and values set then change nothing that plays.
#pragma once

#include <AL/al.h>

#include <string>

#include "dsound/effects.h"

namespace DSound {

class SecondaryBuffer;

// How much of a buffer's sound goes straight out and how much through its effect.
struct EffectMix {
  float direct;
  float send;
};

class Effect {
 public:
  // A new effect of the class with its default values and one reference (the owner's), or null for a class
  // the layer does not know.
  static Effect* make(const GUID& classId, SecondaryBuffer* owner);

  virtual const GUID& classId() const = 0;
  virtual const char* name() const = 0;
  // The effect through the interface, with a reference added; null when it has no such interface.
  virtual void* face(REFIID interfaceId) = 0;
  // Writes the values into an OpenAL effect object.
  virtual void load(ALuint effect) const = 0;
  virtual EffectMix mix() const = 0;
  // Equal for effects of one class whose values play alike.
  virtual std::string key() const = 0;
  // Whether the effect of a sum is the sum of the effects of its parts, so that buffers may share it.
  virtual bool shared() const = 0;
  // The owner lets go: its reference goes, and changes no longer reach it.
  void detach();

 protected:
  explicit Effect(SecondaryBuffer* owner) : owner_(owner) {}
  virtual ~Effect() = default;
  virtual void releaseReference() = 0;
  // Records the call and the new values, and has the owner play them.
  void changed(const char* call, const char* values);

 private:
  SecondaryBuffer* owner_;
};

}  // namespace DSound
