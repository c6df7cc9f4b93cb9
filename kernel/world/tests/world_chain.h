// A generated world for the tests of the scope pass and the frame: a chain of cells in memory, each joined to
// the next by a pair of portal instances on their root movers, every cell updated once so that its body
// index holds its portals.
#pragma once

#include <vector>

#include "jkworld/cell.h"
#include "jkworld/mover.h"
#include "jkworld/portal.h"

namespace WorldTest {

class CellChain {
 public:
  explicit CellChain(unsigned int count) {
    for (unsigned int i = 0; i < count; ++i) cells.push_back(JtProtector<JtCell>(new JtCell(0u)));
    for (unsigned int i = 0; i + 1 < count; ++i) {
      JtProtector<JtPortalInstance> forward(new JtPortalInstance(cells[i]->root(), portal->self()));
      JtProtector<JtPortalInstance> back(new JtPortalInstance(cells[i + 1]->root(), portal->self()));
      forward->neighbour(back->self());
      back->neighbour(forward->self());
      forwards.push_back(forward);
      backs.push_back(back);
    }
    refile();
  }

  // Updates every cell, so that a cell unplugged by a scope pass files its bodies again.
  void refile() {
    for (const JtProtector<JtCell>& cell : cells) cell->update(0.0f);
  }

  // A new mover under the cell's root.
  JtProtector<JtMover> moverIn(unsigned int cell) {
    JtProtector<JtMover> mover(new JtMover);
    mover->parent(cells[cell]->root(), false, false);
    return mover;
  }

  // The indexes of the cells of the list, in its order; -1 for a cell of no chain.
  std::vector<int> indexes(const Utils::Vector<JtProtector<JtCell>>& list) const {
    std::vector<int> out;
    for (unsigned int i = 0; i < list.count(); ++i) out.push_back(indexOf(list[i]));
    return out;
  }
  int indexOf(const JtProtectorBase& cell) const {
    for (size_t i = 0; i < cells.size(); ++i) {
      if (cells[i] == cell) return static_cast<int>(i);
    }
    return -1;
  }

  JtProtector<JtPortal> portal{new JtPortal};
  std::vector<JtProtector<JtCell>> cells;
  // forwards[i] leads from cell i into cell i + 1, backs[i] from cell i + 1 back into cell i.
  std::vector<JtProtector<JtPortalInstance>> forwards;
  std::vector<JtProtector<JtPortalInstance>> backs;
};

}  // namespace WorldTest
