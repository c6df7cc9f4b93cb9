// The thinning of keys in its literal form, for comparison with the exporter's one-pass form: from k = 0,
// while keys k, k + 1 and k + 2 exist, key k + 1 is removed (the keys after it shifting down) when its
// neighbours reproduce it, and k is tested again; else k moves on.
#pragma once

#include "anim/key_reduction.h"

template <class Key>
void reduceByShifting(Utils::Vector<Key>& keys, float tolerance) {
  for (uint32_t k = 0; k + 2 < keys.count();) {
    if (reproduced(keys[k], keys[k + 1], keys[k + 2], tolerance)) {
      keys.removeAtOrdered(k + 1);
    } else {
      ++k;
    }
  }
}
