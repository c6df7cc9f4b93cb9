/*
 * Takes a snapshot of a source's properties and writes it back to a source, touching only fields
 * that differ. The geometry base does its part first in reading and writing, and an object that is
 * no fx source gets that part alone. The sequence is held by name and looked up again at each
 * write, so the snapshot keeps no handle to it.
 */
#include "fx_source/fxs_data.h"

#include "common/references.h"
#include "common/tolerance.h"
#include "jejwidgets/jdata.h"
#include "jejwidgets/lookups.h"
#include "jserver/fx_source.h"

namespace JEditor {

FXSData::FXSData() = default;
FXSData::~FXSData() = default;

void FXSData::read(const J::Object& object, bool copy) {
  GeomData::read(object, copy);
  const J::FxSource source = J::FxSource::cast(object);
  if (!source.valid()) return;
  gravity_ = source.gravity();
  generationRate_ = source.generationRate();
  sequence_ = referenceName(source.fxClassSequence());
}

bool FXSData::write(const J::Object& object, bool copy) {
  bool changed = GeomData::write(object, copy);
  J::FxSource source = J::FxSource::cast(object);
  if (!source.valid()) return changed;
  // Both writes run before their results are joined; called inside the || below, the second would
  // be skipped once the first returned true. The boxes come last, when rate, gravity and sequence
  // are all in place.
  const bool boxes = writeRateAndGravity(source);
  const bool sequence = writeSequence(source);
  if (boxes) {
    if (JData* tool = getJData()) tool->resetInstanceBoxes(source);
  }
  return changed || boxes || sequence;
}

bool FXSData::writeRateAndGravity(J::FxSource& source) {
  bool written = false;
  if (!sameFloat(source.generationRate(), generationRate_)) {
    source.setGenerationRate(generationRate_);
    written = true;
  }
  if (!sameVector(source.gravity(), gravity_)) {
    source.setGravity(gravity_);
    written = true;
  }
  return written;
}

// A recorded name that no longer finds a sequence keeps the source's own: only an empty one clears it.
bool FXSData::writeSequence(J::FxSource& source) {
  const J::FxClassSequence wanted = findSequence();
  if (!sequence_.isEmpty() && !wanted.valid()) return false;
  if (source.fxClassSequence() == wanted) return false;
  source.setFxClassSequence(wanted);
  emit childrenChanged(source);
  return true;
}

bool FXSData::equals(const JObjectData& other) const {
  // The cast gives null for a snapshot of another kind, which then counts as unequal.
  const auto* same = dynamic_cast<const FXSData*>(&other);
  return same && GeomData::equals(other) && sameVector(gravity_, same->gravity_) &&
         sameFloat(generationRate_, same->generationRate_) && sequence_ == same->sequence_;
}

J::FxClassSequence FXSData::findSequence() const { return J::FxClassSequence::cast(referencedObject(sequence_)); }

}  // namespace JEditor
