// A cell: a zone of the world with its own tree of movers and index of the bodies inside it. Its index and
// update list are run-time state, made when the cell is made ready or loaded.
#pragma once

#include "jkkb/knowable.h"
#include "jkstore/oid_ref.h"
#include "jkworld/export.h"
#include "jkworld/world_class.h"
#include "jmaths/box.h"
#include "jmaths/ray.h"

class JtBody;
class JtEnvironment;
class JtIntersection;
class JtMover;
class JtNBody;
class JtUpdateList;

class JKWORLD_API JtCell : public JtKnowable<JtCell> {
  JT_WORLD_IMAGE_MEMBERS(JtCell, 355)

 public:
  // A new stored object, not ready: no update list and no root until it is loaded.
  JtCell();
  // A new stored cell made ready (the argument is not used).
  explicit JtCell(unsigned int unused);
  // The blank prototype: no record, and nothing owned.
  explicit JtCell(JtRegBlank* blank);
  // Memberwise, but the copy starts without the index and update list of the source: they belong to one cell.
  JtCell(const JtCell& other);
  JtCell& operator=(const JtCell& other);
  // Unpins what the update list holds.
  ~JtCell() override;

  JtOIDRef<JtCell> self() const { return JtOIDRef<JtCell>(JtStorableBase::self()); }
  using JtStorableBase::self;

  const JtOIDRef<JtMover>& root() const { return root_; }
  const JtOIDRef<JtEnvironment>& environment() const { return environment_; }
  JtNBody* nbody() const { return nbody_; }
  JtUpdateList* updateList() const { return updateList_; }
  // Whether the world keeps the cell in scope.
  bool inScope() const;
  // Empties the update list, so that the next update flattens the whole tree again.
  void emptyUpdateList();
  // The ray against the bodies of the cell's index; the record gets the nearest (or any) hit.
  bool intersect(const Maths::Rayf& ray, bool closest, unsigned int flags, JtMover* exclude, JtIntersection& hit);
  // Moves a body's entry from one box and cell to another (null for a missing side).
  static void update(JtBody* body, Maths::Box3f* oldBox, Maths::Box3f* newBox, JtCell* oldCell, JtCell* newCell,
                     bool propagate);

  void loaded() override;

 private:
  // Makes the update list and, when the cell has none, a root mover of its own.
  void init();

  JtOIDRef<JtMover> root_;
  JtOIDRef<JtEnvironment> environment_;
  JtNBody* nbody_;
  JtUpdateList* updateList_;
};
