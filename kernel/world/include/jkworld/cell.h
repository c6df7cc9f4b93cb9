// A cell: a zone of the world with its own tree of movers and index of the bodies inside it. Its index and
// update list are run-time state, made when the cell is built or loaded.
#pragma once

#include "jkkb/knowable.h"
#include "jkstore/oid_ref.h"
#include "jkworld/export.h"
#include "jkworld/world_class.h"

class JtEnvironment;
class JtMover;
class JtNBody;
class JtUpdateList;

class JKWORLD_API JtCell : public JtKnowable<JtCell> {
  JT_WORLD_IMAGE_MEMBERS(JtCell, 355)

 public:
  // A new stored object.
  JtCell();
  // The blank prototype: no record, and nothing owned.
  explicit JtCell(JtRegBlank* blank);
  // Memberwise, but the copy starts without the index and update list of the source: they belong to one cell.
  JtCell(const JtCell& other);
  JtCell& operator=(const JtCell& other);
  ~JtCell() override = default;

  const JtOIDRef<JtMover>& root() const { return root_; }
  const JtOIDRef<JtEnvironment>& environment() const { return environment_; }
  JtNBody* nbody() const { return nbody_; }
  JtUpdateList* updateList() const { return updateList_; }

 private:
  JtOIDRef<JtMover> root_;
  JtOIDRef<JtEnvironment> environment_;
  JtNBody* nbody_;
  JtUpdateList* updateList_;
};
