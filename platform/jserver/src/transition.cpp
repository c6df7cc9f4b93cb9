/*
 * Reads a transition's geoms by level through its handle, answering 0 or an empty Geom when it
 * names no JtTransition.
 */
#include "jserver/transition.h"

#include "jkworld/transition.h"
#include "world_handle.h"

namespace J {

unsigned int Transition::geomCount() const {
  return readFrom<JtTransition>(*this, 0u, [](JtTransition& transition) { return transition.geomCount(); });
}

// With two geoms, level 2 is already out of range.
Geom Transition::geom(unsigned int level) const {
  return readFrom<JtTransition>(*this, Geom(), [level](JtTransition& transition) {
    return level < transition.geomCount() ? handleOf<Geom>(transition.geom(level)) : Geom();
  });
}

}  // namespace J
