// Thinning a sampled track in one pass, as both exporters thin their animation keys: an element goes when its
// neighbours reproduce it, tested greedily from the first element against the last one kept and the one after
// it, so that each element is tested once and the work is linear in the elements. The first and the last
// elements always stay. It gives what removing each such element by shifting the rest down gives.
#pragma once

#include <stddef.h>

namespace HostCommon {

// `reproduced(kept, middle, next)` says whether element `middle` goes, between the last element kept and the
// element after it; `move(from, to)` puts element `from` into slot `to` (never after it). Gives how many stay,
// at the front of the sequence.
template <class Reproduced, class Move>
size_t thinInOnePass(size_t count, Reproduced reproduced, Move move) {
  if (count < 3) return count;
  size_t kept = 1;
  size_t middle = 1;
  for (size_t next = 2; next < count; ++next) {
    if (!reproduced(kept - 1, middle, next)) move(middle, kept++);
    middle = next;
  }
  move(middle, kept++);
  return kept;
}

}  // namespace HostCommon
