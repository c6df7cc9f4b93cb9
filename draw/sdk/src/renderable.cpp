/*
 * Defines one shared constant box whose six coordinates are all zero.
 */
#include "jdraw/renderable.h"

namespace Draw {

const Maths::Box3f Renderable::kNoBounds(0, 0, 0, 0, 0, 0);

}  // namespace Draw
