/*
 * Gives handles the capability flags and bounding box of a geometry. Any JtGeom can report its
 * box, but setting one needs a JtRegion.
 */
#include "jserver/geom.h"

#include "caps_flags.h"
#include "jkworld/geom.h"
#include "jkworld/region.h"

namespace J {

J_CAPS_FLAG_DEFINITIONS(Geom, JtGeom)

Maths::Box3f Geom::box() const {
  return readFrom<JtGeom>(*this, Maths::Box3f(), [](JtGeom& geom) { return geom.box(); });
}

// Both setters run, since | doesn't short-circuit, and their status bits are merged.
unsigned int Geom::setCollideable(bool on) { return setCollider(on) | setCollidee(on); }

unsigned int Geom::setBox(const Maths::Box3f& box) {
  return writeTo<JtRegion>(*this, [&box](JtRegion& region) { return region.box(box); });
}

}  // namespace J
