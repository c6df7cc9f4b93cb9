// A body places one geom on a mover: the unit the world indexes in cells, intersects, lights and draws.
// Its behaviour and stored members arrive with the world core; here is its identity.
#pragma once

#include "jkkb/knowable.h"
#include "jkworld/export.h"
#include "jkworld/geom_caps.h"
#include "jkworld/world_class.h"

class JKWORLD_API JtBody : public JtKnowable<JtBody>, public JtGeomCaps {
  JT_WORLD_IMAGE_MEMBERS(JtBody, 15)

 public:
  // A new stored object.
  JtBody();
  // The blank prototype: no record, caps 0, and nothing owned.
  explicit JtBody(JtRegBlank* blank);
  JtBody(const JtBody& other) = default;
  JtBody& operator=(const JtBody& other) = default;
  ~JtBody() override = default;
};
