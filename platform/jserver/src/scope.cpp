/*
 * Finds the zones that can be reached from a group's zone through portals. A scope pairs a mover
 * with a radius, and the radius counts portal steps, not distance. The search runs breadth first
 * from the mover's current cell each time the zones are asked for, so the answer follows the mover
 * and the portals as they are then.
 */
#include "jserver/scope.h"

#include <algorithm>
#include <vector>

#include "jkworld/cell.h"
#include "jkworld/mover.h"
#include "jkworld/portal.h"
#include "jkworld/scope.h"
#include "jserver/group.h"
#include "jserver/zone.h"
#include "world_handle.h"

namespace J {

namespace {

using Cells = std::vector<JtOIDRef<JtCell>>;

// The zones behind the portal instances of the cell's tree that load through, each added once.
void addNeighbours(const JtOIDRef<JtCell>& cell, Cells& reached) {
  // The cell may be an element of reached, so it is used only here: a push_back below can move the
  // elements and leave the reference dangling.
  const JtProtector<JtCell> pin(cell.demand());
  const JtProtector<JtMover> root(pin.valid() ? pin->root().demand() : JtProtectorBase());
  if (!root.valid()) return;
  Utils::Vector<JtProtector<JtPortalInstance>> portals;
  root->portals(portals);
  for (unsigned int i = 0; i < portals.count(); ++i) {
    if (portals[i]->noScopeConnection()) continue;
    const JtProtector<JtPortalInstance> neighbour(portals[i]->neighbour().demand());
    const JtProtector<JtMover> mover(neighbour.valid() ? neighbour->mover().demand() : JtProtectorBase());
    const JtOIDRef<JtCell> next = mover.valid() ? mover->cell() : JtOIDRef<JtCell>();
    if (next.valid() && std::find(reached.begin(), reached.end(), next) == reached.end()) reached.push_back(next);
  }
}

}  // namespace

Scope Scope::create(const Group& group, unsigned int radius) {
  const JtOIDRef<JtMover> mover = referenceAs<JtMover>(group);
  if (!mover.valid()) return Scope();
  const JtProtector<JtScope> scope(new JtScope(mover, radius));
  return handleOf<Scope>(scope->self());
}

List Scope::zones() const {
  List found;
  const JtProtector<JtScope> scope = pinnedAs<JtScope>(*this);
  const JtProtector<JtMover> mover(scope.valid() ? scope->mover().demand() : JtProtectorBase());
  const JtOIDRef<JtCell> start = mover.valid() ? mover->cell() : JtOIDRef<JtCell>();
  if (!start.valid()) return found;
  Cells reached{start};
  size_t nearest = 0;
  // Each step expands only the cells the last one added, reached[nearest] up to farthest. With A
  // leading to B and C, radius 1 gives A, B, C; radius 0 gives A alone. A step that adds nothing
  // ends the search early, and cycles add no cell twice.
  for (unsigned int step = 0; step < scope->radius() && nearest < reached.size(); ++step) {
    const size_t farthest = reached.size();
    for (size_t i = nearest; i < farthest; ++i) addNeighbours(reached[i], reached);
    nearest = farthest;
  }
  for (const JtOIDRef<JtCell>& cell : reached) found.add(handleOf<Zone>(cell));
  return found;
}

}  // namespace J
