/*
 * Hands out auxiliary effect slots by use count, finding them by the effect's key. A match in
 * take() only adds a use; otherwise a new slot is loaded through the one effect object that all
 * slots share. giveBack() undoes one take(), and clear() drops everything whatever the counts.
 */
#include "effect_slots.h"

#include <AL/alext.h>
#include <AL/efx.h>

#include <algorithm>

#include "effect.h"

namespace DSound {

ALuint EffectSlots::take(const Effect& effect, const void* owner) {
  std::string key = effect.key();
  // The owner's address makes the key its own, so two buffers with equal values still get two
  // slots.
  if (!effect.shared()) key.append(reinterpret_cast<const char*>(&owner), sizeof owner);
  for (Entry& entry : entries_) {
    if (entry.key == key) {
      ++entry.uses;
      return entry.slot;
    }
  }
  alGetError();
  if (!loader_) {
    alGenEffects(1, &loader_);
    if (alGetError() != AL_NO_ERROR) {
      loader_ = 0;
      return 0;
    }
  }
  ALuint slot = 0;
  alGenAuxiliaryEffectSlots(1, &slot);
  if (alGetError() != AL_NO_ERROR) return 0;
  effect.load(loader_);
  // Attaching copies the effect's values into the slot, so the loader can be filled anew for the
  // next one.
  alAuxiliaryEffectSloti(slot, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(loader_));
  entries_.push_back({std::move(key), slot, 1});
  return slot;
}

void EffectSlots::giveBack(ALuint slot) {
  auto entry = std::find_if(entries_.begin(), entries_.end(), [slot](const Entry& e) { return e.slot == slot; });
  if (entry == entries_.end() || --entry->uses > 0) return;
  alDeleteAuxiliaryEffectSlots(1, &entry->slot);
  entries_.erase(entry);
}

void EffectSlots::clear() {
  for (Entry& entry : entries_) alDeleteAuxiliaryEffectSlots(1, &entry.slot);
  entries_.clear();
  if (loader_) alDeleteEffects(1, &loader_);
  loader_ = 0;
}

}  // namespace DSound
