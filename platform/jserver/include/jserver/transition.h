// Transitions: a geometry standing for a list of geometries, of which one is shown at a time and a switch of
// level blends the new one in over the transition time. A transition instance chooses its level; a
// level-of-detail holder is a transition whose level follows the distance to the camera.
#pragma once

#include "jserver/export.h"
#include "jserver/geom.h"
#include "jserver/kind_family.h"

namespace J {

class JSERVER_API Transition : public Geom {
  J_KIND_MEMBERS(Transition, Geom)

  // The geometries it switches between, levels never set included; 0 for an invalid handle.
  unsigned int geomCount() const;
  // The geometry of the level; an invalid handle past the last level or for a level never set. The same
  // geometry may stand at several levels.
  Geom geom(unsigned int level) const;
};

}  // namespace J
