// Helpers of the tests that update movers and bodies: one drain of an update list as a cell runs it.
#pragma once

#include "jkworld/body.h"
#include "jkworld/cell.h"
#include "jkworld/mover.h"
#include "jkworld/update_list.h"

namespace WorldUpdateTest {

// The queued entries become current and each is updated in turn; the state of the drain is copied out.
inline void drain(JtUpdateList& list, JtCell* cell, float elapsed, JtUpdateState* last = nullptr) {
  list.swap();
  JtUpdateState state(cell);
  while (const JtUpdateEntry* entry = list.front()) {
    JtStorableBase* object = *entry->object;
    if (jtIsExactly<JtMover>(*object)) {
      static_cast<JtMover*>(object)->update(entry->parent, elapsed, &list, state);
    } else {
      static_cast<JtBody*>(object)->update(entry->parent, elapsed, &list, state);
    }
    list.pop();
  }
  if (last) *last = state;
}

// The cell's whole tree flattened into its list, as a cell's first update does.
inline void flattenCell(JtCell& cell, JtMover& root) {
  cell.updateList()->empty();
  root.flatten(cell.updateList());
  cell.updateList()->flattened(true);
}

}  // namespace WorldUpdateTest
