// The audio effect that the world's effect manager associates with a sound object: read (remembered after the
// first question to the knowledge base) and replaced.
#pragma once

#include "jkworld/sound_manager.h"
#include "jserver/audio_effect.h"
#include "world_handle.h"

namespace J {

// The effect of the object of class T that the handle names; invalid for none.
template <class T>
AudioEffect effectOf(const ObjectBase& handle) {
  JtOIDRef<JtAudioEffect> effect;
  const JtProtector<T> object = pinnedAs<T>(handle);
  if (object.valid()) JtAudioEffectManager::theManager().getAudioEffect(&*object, effect);
  return handleOf<AudioEffect>(effect);
}

// 0; a failure for a handle of another kind, or an effect handle that names no effect. An invalid effect
// handle removes the association.
template <class T>
unsigned int setEffectOf(const ObjectBase& handle, const AudioEffect& effect) {
  const JtOIDRef<JtAudioEffect> chosen = referenceAs<JtAudioEffect>(effect);
  if (effect.valid() && !chosen.valid()) return kRefused;
  return writeTo<T>(handle, [&chosen](T& object) {
    JtAudioEffectManager::theManager().setAudioEffect(&object, chosen);
    return 0u;
  });
}

}  // namespace J
