/*
 * Lays the data of each clump's assets down by appending it to the volume, then records in the
 * clump where each asset lies and the span they cover. One list of written assets is shared by all
 * clumps, so an asset named twice is written once.
 */
#include "jkworld/mastering.h"

#include <algorithm>

#include "jkstore/jt_volume.h"
#include "jkstore/oid_info.h"
#include "jkstore/store_iter.h"
#include "jkstore/store_state.h"
#include "jkworld/clump.h"
#include "jutils/vector.h"

namespace {

// Writes the object anew (at the end of the file while the volume appends); false when it could not be.
bool rewrite(const JtOIDRefBase& object) {
  JtProtectorBase pin;
  if (!object.info() || object.demand(pin) != 0 || !pin.valid()) return false;
  // Marked as changed first, so that the flush has something to write.
  pin->modified(true);
  return object.info()->flush();
}

// Writes the clump's assets that carry data and sets their places and the clump's span.
void master(JtClump& clump, JtVolume* volume, Utils::Vector<OID>& written) {
  // These start values make the span empty until an asset is placed. Assets at 100 with size 50
  // and at 150 with size 30 give the span 100 to 180.
  uint32_t start = UINT32_MAX;
  uint32_t end = 0;
  for (unsigned int i = 0; i < clump.assets().count(); ++i) {
    const JtClumpAsset& asset = clump.assets()[i];
    if (asset.flags & JtClumpAsset::kNoData) continue;
    JtOIDRefBase object;
    JtStoreState::theStoreState().queryObject(asset.oid, object, &volume);
    if (!object.valid() || !object.info()) continue;
    uint32_t at = 0;
    if (!written.locate(asset.oid, at)) {
      written.add(asset.oid);
      if (!rewrite(object)) continue;
    }
    // The place is read only after the rewrite, which may have moved the object.
    const OIDInfo* record = object.info();
    clump.setPPos(i, record->pPos(), record->pSize());
    start = std::min(start, record->pPos());
    end = std::max(end, record->pPos() + record->pSize());
  }
  if (start >= end) return;
  clump.start(start);
  clump.end(end);
}

}  // namespace

unsigned int JtMastering::masterClumps(JtVolume* volume) {
  if (!volume || volume->readOnly()) return 0;
  JtVolume* inVolume = volume;
  const JtOIDRefBase meta = JtStoreState::theStoreState().queryMetaObject("JtClump", &inVolume);
  if (!meta.valid()) return 0;
  volume->vol().appendStrategy(true);
  Utils::Vector<OID> written;
  unsigned int mastered = 0;
  for (JtStoreIter clumps(volume, meta.oid()); clumps.valid(); ++clumps) {
    JtProtector<JtClump> clump((*clumps).demand());
    if (!clump.valid()) continue;
    master(*clump, volume, written);
    ++mastered;
  }
  // Appending is on only while the clumps are rewritten and goes off before the volume's own
  // flush.
  volume->vol().appendStrategy(false);
  volume->flush();
  return mastered;
}
