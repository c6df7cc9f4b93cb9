/*
 * Creates lod holders and reads or changes their range, transition time and geoms through a
 * handle. Reads give a fallback value to readFrom, and changes pass back the kernel's own result.
 */
#include "jserver/lodholder.h"

#include "jkworld/transition.h"
#include "kind_lookup.h"
#include "world_handle.h"

namespace J {

LodHolder LodHolder::create(const char* name, const Database& database) {
  return LodHolder(recordOfNew(new JtLodHolder, name, database));
}

float LodHolder::lodRange() const {
  return readFrom<JtLodHolder>(*this, 0.0f, [](JtLodHolder& holder) { return holder.lodRange(); });
}

unsigned int LodHolder::setLodRange(float range) {
  return writeTo<JtLodHolder>(*this, [range](JtLodHolder& holder) { return holder.lodRange(range); });
}

float LodHolder::lodTransitionTime() const {
  return readFrom<JtLodHolder>(*this, 0.0f, [](JtLodHolder& holder) { return holder.transitionTime(); });
}

// The world's transition stores its levels and time without marking itself modified: the holder marks it
// here, or the change would not reach the volume.
unsigned int LodHolder::setLodTransitionTime(float seconds) {
  return writeTo<JtLodHolder>(*this, [seconds](JtLodHolder& holder) {
    const unsigned int result = holder.transitionTime(seconds);
    holder.modified(true);
    return result;
  });
}

unsigned int LodHolder::lodCount() const {
  return readFrom<JtLodHolder>(*this, 0u, [](JtLodHolder& holder) { return holder.geomCount(); });
}

Geom LodHolder::lod(unsigned int level) const {
  return readFrom<JtLodHolder>(*this, Geom(), [level](JtLodHolder& holder) {
    // Levels count from 0: with a geomCount of 3, levels 0 to 2 give their geom, and level 3 gives
    // an empty one without asking the holder for it.
    return level < holder.geomCount() ? handleOf<Geom>(holder.geom(level)) : Geom();
  });
}

unsigned int LodHolder::addLod(unsigned int level, const Geom& geom) {
  const JtOIDRef<JtGeom> shape = referenceAs<JtGeom>(geom);
  // Both tests come before the write, so a refused geom or level leaves the holder as it was.
  if (!shape.valid() || level >= kMostLods) return kRefused;
  return writeTo<JtLodHolder>(*this, [level, &shape](JtLodHolder& holder) {
    const unsigned int result = holder.geom(level, shape);
    // The mark is needed for the same reason as in setLodTransitionTime. The result of geom() is
    // kept aside so that the caller gets it and not the outcome of the marking.
    holder.modified(true);
    return result;
  });
}

}  // namespace J
