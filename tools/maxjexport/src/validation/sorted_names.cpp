/*
 * Keeps a name vector sorted and free of duplicates through one binary search, whose miss result
 * is also the place to insert. The vector must already be in ascending order.
 */
#include "validation/sorted_names.h"

bool findSorted(const Utils::Vector<Utils::String>& names, const Utils::String& text, uint32_t& index) {
  // Both bounds start outside the vector, so an empty one gives index 0. For "d" in a, c, e: the
  // probe at 1 moves `lo` to 1, the probe at 2 moves `hi` to 2, and 2 is returned.
  int64_t lo = -1, hi = names.count();
  while (hi - lo > 1) {
    const int64_t probe = (lo + hi) / 2;
    const Utils::String& at = names[static_cast<uint32_t>(probe)];
    if (at == text) {
      index = static_cast<uint32_t>(probe);
      return true;
    }
    if (at <= text) {
      lo = probe;
    } else {
      hi = probe;
    }
  }
  index = static_cast<uint32_t>(hi);
  return false;
}

bool containsSorted(const Utils::Vector<Utils::String>& names, const Utils::String& text) {
  uint32_t index = 0;
  return findSorted(names, text, index);
}

bool insertSorted(Utils::Vector<Utils::String>& names, const Utils::String& text) {
  uint32_t index = 0;
  if (findSorted(names, text, index)) return false;
  names.insert(text, index);
  return true;
}
