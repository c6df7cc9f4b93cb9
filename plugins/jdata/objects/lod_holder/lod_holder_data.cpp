/*
 * Carries a holder's range and transition time between the object and its snapshot, on top of what
 * GeomData handles. Both write and equals compare through sameFloat, so a difference too small to
 * be written does not make two snapshots unequal either.
 */
#include "lod_holder/lod_holder_data.h"

#include "common/tolerance.h"
#include "jserver/lodholder.h"

namespace JEditor {

LodHolderData::LodHolderData() = default;
LodHolderData::~LodHolderData() = default;

void LodHolderData::read(const J::Object& object, bool copy) {
  GeomData::read(object, copy);
  const J::LodHolder holder = J::LodHolder::cast(object);
  if (!holder.valid()) return;
  lodRange_ = holder.lodRange();
  lodTransitionTime_ = holder.lodTransitionTime();
}

bool LodHolderData::write(const J::Object& object, bool copy) {
  // Starts from the geometry's result, so a write that alters only the base's part still reports a
  // change, even when the object is no holder.
  bool changed = GeomData::write(object, copy);
  J::LodHolder holder = J::LodHolder::cast(object);
  if (!holder.valid()) return changed;
  if (!sameFloat(holder.lodRange(), lodRange_)) {
    holder.setLodRange(lodRange_);
    changed = true;
  }
  if (!sameFloat(holder.lodTransitionTime(), lodTransitionTime_)) {
    holder.setLodTransitionTime(lodTransitionTime_);
    changed = true;
  }
  return changed;
}

bool LodHolderData::equals(const JObjectData& other) const {
  // A snapshot of another class gives null here and compares unequal.
  const auto* same = dynamic_cast<const LodHolderData*>(&other);
  return same && GeomData::equals(other) && sameFloat(lodRange_, same->lodRange_) &&
         sameFloat(lodTransitionTime_, same->lodTransitionTime_);
}

J::Object LodHolderData::create() { return J::Object(); }
J::Object LodHolderData::find() { return J::Object(); }
void LodHolderData::destroy() {}

}  // namespace JEditor
