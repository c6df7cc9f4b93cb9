// A cell: a zone of the world with its own tree of movers and index of the bodies inside it. Its index and
// update list are run-time state, made when the cell is made ready or loaded.
#pragma once

#include "jkkb/knowable.h"
#include "jkstore/oid_ref.h"
#include "jkworld/export.h"
#include "jkworld/world_class.h"
#include "jmaths/box.h"
#include "jmaths/ray.h"
#include "jutils/vector.h"

class JtBody;
class JtEnvironment;
class JtGeomCache;
class JtIntersection;
class JtMover;
class JtNBody;
class JtPortalInstance;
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
  // Frees the body index and the update list, unpinning what they hold.
  ~JtCell() override;

  JtOIDRef<JtCell> self() const { return JtOIDRef<JtCell>(JtStorableBase::self()); }
  using JtStorableBase::self;

  const JtOIDRef<JtMover>& root() const { return root_; }
  const JtOIDRef<JtEnvironment>& environment() const { return environment_; }
  // Stores the environment (null for none) and marks the cell modified; 0.
  unsigned int environment(const JtOIDRef<JtEnvironment>& value);
  JtNBody* nbody() const { return nbody_; }
  // Applies the environment, then draws the visible bodies of the index.
  void render(JtGeomCache* cache);
  JtUpdateList* updateList() const { return updateList_; }
  // The portal instances that have a key in the cell's index.
  const Utils::Vector<JtProtector<JtPortalInstance>>& portals() const;
  // Whether the world keeps the cell in scope.
  bool inScope() const;
  // Empties the update list, so that the next update flattens the whole tree again.
  void emptyUpdateList();
  // One frame: the queued movers and bodies are updated between the opening and the closing of the index.
  void update(float elapsed);
  // The box of every key of the index; a cell out of scope is updated once first, so that it holds its bodies.
  Maths::Box3f box();
  // The ray against the bodies of the cell's index; the record gets the nearest (or any) hit. With the modes
  // 0x1 and 0x4 a ray that meets a portal instance goes on in the neighbour cell, through at most
  // kMaxPortalsPerRay portals, and then finds nothing.
  bool intersect(const Maths::Rayf& ray, bool closest, unsigned int flags, JtMover* exclude, JtIntersection& hit);
  // Moves a body's entry from one box and cell to another (null for a missing side), and carries the change
  // into the cells behind the portals the body reaches.
  static void update(JtBody* body, Maths::Box3f* oldBox, Maths::Box3f* newBox, JtCell* oldCell, JtCell* newCell,
                     bool propagate);
  // Carries a change of a body's box into the neighbour cell of each portal instance listed.
  static void updateNeighbour(JtBody* body, const Utils::Vector<JtBody*>& portals, Maths::Box3f* oldBox,
                              Maths::Box3f* newBox, bool propagate);
  // A portal's box changed: imposters within the old box leave the index, those of the neighbour's moving
  // bodies within the new box enter it.
  void updatePortal(Maths::Box3f* oldBox, Maths::Box3f* newBox, const JtOIDRef<JtCell>& neighbour);

  void loaded() override;
  // The cell leaves the scope: its movers and bodies leave the index, which is then freed.
  void unplug() override;
  // The index pins the bodies it hosts (and the imposters, the neighbouring cells), each of which holds the
  // cell: the index and the update list are emptied, so that a detached volume's cells go with their bodies.
  void volumeDetached() override;

  static constexpr unsigned int kFollowPortals = 0x1 | 0x4;
  static constexpr unsigned int kMaxPortalsPerRay = 16;

 private:
  // The cells a change of a body went through on its way here, latest first.
  struct Chain {
    const JtCell* cell;
    const Chain* previous;
    bool holds(const JtCell* other) const;
  };

  // Makes the index, the update list and, when the cell has none, a root mover of its own.
  void init();
  bool intersectWithin(const Maths::Rayf& ray, bool closest, unsigned int flags, JtMover* exclude,
                       JtIntersection& hit, unsigned int portalsLeft);
  void drain(float elapsed);
  static void updateAlong(JtBody* body, Maths::Box3f* oldBox, Maths::Box3f* newBox, JtCell* oldCell,
                          JtCell* newCell, bool propagate, const Chain* came);
  static void updateNeighbourAlong(JtBody* body, const Utils::Vector<JtBody*>& portals, Maths::Box3f* oldBox,
                                   Maths::Box3f* newBox, bool propagate, const Chain& came);

  JtOIDRef<JtMover> root_;
  JtOIDRef<JtEnvironment> environment_;
  JtNBody* nbody_;
  JtUpdateList* updateList_;
};
