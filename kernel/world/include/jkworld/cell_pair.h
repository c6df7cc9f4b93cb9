// A crossing between two cells: from one cell (or from nowhere) into another. Crossings key the clump trees
// and order by the identity of their cells, a crossing from nowhere first.
#pragma once

#include "jkstore/oid_ref.h"
#include "jkworld/export.h"

class JtCell;

struct JKWORLD_API JtCellPair {
  // +1 when this pair comes first, -1 when the other does, 0 when both are the same crossing.
  int compare(const JtCellPair& other) const;
  bool operator==(const JtCellPair& other) const { return compare(other) == 0; }
  // True only when this pair comes strictly first.
  bool operator<=(const JtCellPair& other) const { return compare(other) > 0; }

  JtOIDRef<JtCell> from;
  JtOIDRef<JtCell> to;
};
