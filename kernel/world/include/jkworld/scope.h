// A scope: a stored view of the world kept for a client, attached to a mover.
#pragma once

#include <cstdint>

#include "jkkb/knowable.h"
#include "jkstore/oid_ref.h"
#include "jkworld/export.h"
#include "jkworld/world_class.h"

class JtMover;

class JKWORLD_API JtScope : public JtKnowable<JtScope> {
  JT_WORLD_IMAGE_MEMBERS(JtScope, 785)

 public:
  // A new stored object.
  JtScope();
  // The blank prototype: no record, and nothing owned.
  explicit JtScope(JtRegBlank* blank);
  JtScope(const JtScope& other) = default;
  JtScope& operator=(const JtScope& other) = default;
  ~JtScope() override = default;

  const JtOIDRef<JtMover>& mover() const { return mover_; }
  // The number of portal steps the scope reaches.
  unsigned int radius() const { return radius_; }

 private:
  JtOIDRef<JtMover> mover_;
  uint32_t radius_;
};
