// A scope: a stored object that asks the world to keep in memory the cells within a number of portal steps of
// a mover's cell. A scope made for a mover counts in every scope pass of the world until it is destroyed; its
// process object is the load request that sends the type-3 message once the scope has finished loading.
#pragma once

#include <cstdint>

#include "jkkb/knowable.h"
#include "jkstore/oid_ref.h"
#include "jkworld/export.h"
#include "jkworld/load_object.h"
#include "jkworld/world_class.h"
#include "jutils/vector.h"

class JtCell;
class JtMover;

class JKWORLD_API JtScope : public JtKnowable<JtScope> {
  JT_WORLD_IMAGE_MEMBERS(JtScope, 785)

 public:
  // A new stored object, not registered.
  JtScope();
  // A new stored scope around the mover, registered with the world.
  JtScope(const JtOIDRef<JtMover>& mover, unsigned int radius);
  // The blank prototype: no record, and nothing owned.
  explicit JtScope(JtRegBlank* blank);
  // Not registered.
  JtScope(const JtScope& other) = default;
  JtScope& operator=(const JtScope& other) = default;
  // A scope with a mover leaves the world, which recomputes its scope cells.
  ~JtScope() override;

  JtOIDRef<JtScope> self() const { return JtOIDRef<JtScope>(JtStorableBase::self()); }
  using JtStorableBase::self;

  const JtOIDRef<JtMover>& mover() const { return mover_; }
  // The number of portal steps the scope reaches.
  unsigned int radius() const { return radius_; }
  void radius(unsigned int steps) { radius_ = steps; }

  // The mover's cell and every cell within the radius; nothing when the mover has no cell.
  void cells(Utils::Vector<JtProtector<JtCell>>& out);
  // Recomputes the world's scope cells and posts the process object that reports the end of the load.
  void startLoad();

 private:
  JtOIDRef<JtMover> mover_;
  uint32_t radius_;
};

// Runs after the scope's cell loads (class 8, sequence 0): while a scope pass changes the number of live
// path seeds it queues a fresh copy of itself; the first pass that leaves it unchanged sends the type-3
// message about the scope.
class JKWORLD_API JtScopeProcessObject : public JtLoadObject {
 public:
  explicit JtScopeProcessObject(const JtOIDRefBase& scope);

  const JtOIDRefBase& scope() const { return scope_; }

  bool needsExecuting() const override { return true; }
  bool execute() override;
  void cleanup() override {}
  char toChar() const override { return 'S'; }

 private:
  JtOIDRefBase scope_;
};
