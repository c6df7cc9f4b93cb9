// A vector kept sorted by an order: binary search, and adding that keeps one element of each key.
// An order is a class with a static `less` (a, b) that tells whether a goes before b.
#pragma once

#include <cstdint>

#include "jutils/vector.h"

namespace Utils {

// The element's own operator<.
template <class T>
struct OrderByLess {
  static bool less(const T& a, const T& b) { return a < b; }
};

template <class T, class Order = OrderByLess<T>>
class OrderedVector : public Vector<T> {
 public:
  // Binary search: true and the index of an element equal to the key (neither goes before the other), or
  // false and the index where the key would be inserted (the first element after it).
  bool locate(const T& key, uint32_t& index) const {
    uint32_t low = 0;
    uint32_t high = this->count();
    while (low < high) {
      const uint32_t middle = low + (high - low) / 2;
      const T& element = (*this)[middle];
      if (Order::less(key, element)) {
        high = middle;
      } else if (Order::less(element, key)) {
        low = middle + 1;
      } else {
        index = middle;
        return true;
      }
    }
    index = low;
    return false;
  }

  // Inserts the element in order unless an equal one is present; tells whether it inserted.
  bool add(const T& element) {
    uint32_t index;
    if (locate(element, index)) return false;
    this->insert(element, index);
    return true;
  }
};

}  // namespace Utils
