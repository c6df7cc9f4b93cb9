// A mover: a node of the world's transform tree that carries bodies and child movers.
#pragma once

#include "jkkb/knowable.h"
#include "jkworld/export.h"
#include "jkworld/world_class.h"

class JKWORLD_API JtMover : public JtKnowable<JtMover> {
  JT_WORLD_IMAGE_MEMBERS(JtMover, 235)

 public:
  // A new stored object.
  JtMover();
  // The blank prototype: no record, and nothing owned.
  explicit JtMover(JtRegBlank* blank);
  JtMover(const JtMover& other) = default;
  JtMover& operator=(const JtMover& other) = default;
  ~JtMover() override = default;
};
