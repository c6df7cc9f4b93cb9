#include "jkworld/cell_pair.h"

// A null reference has the lowest record address, so a crossing from nowhere orders first.
int JtCellPair::compare(const JtCellPair& other) const {
  const int byFrom = from.compare(other.from);
  return byFrom != 0 ? byFrom : to.compare(other.to);
}
