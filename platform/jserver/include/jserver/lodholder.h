// Level-of-detail holders: a geometry standing for a list of level geometries, of which the renderer shows one
// per instance, chosen from the distance to the camera in steps of the range; a change of level blends the new
// one in over the transition time.
#pragma once

#include "jserver/export.h"
#include "jserver/geom.h"
#include "jserver/kind_family.h"

namespace J {

class JSERVER_API LodHolder : public Geom {
  J_KIND_MEMBERS(LodHolder, Geom)

  // Levels stay below this count.
  static constexpr unsigned int kMostLods = 256;

  // A new holder without levels, of range 0 (see Database for an empty handle).
  static LodHolder create(const char* name, const Database& database = Database());

  // Distance units per level step.
  float lodRange() const;
  unsigned int setLodRange(float range);
  // Seconds of the game clock.
  float lodTransitionTime() const;
  unsigned int setLodTransitionTime(float seconds);

  unsigned int lodCount() const;
  // The geometry of the level; an invalid handle past the last level or for a level never set.
  Geom lod(unsigned int level) const;
  // Sets the level's geometry, growing the list with empty levels up to it; a failure for an invalid
  // geometry or a level of kMostLods or above.
  unsigned int addLod(unsigned int level, const Geom& geom);
};

}  // namespace J
