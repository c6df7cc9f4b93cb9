// The reduction of raw samples in its literal form, for comparison with the exporter's one-pass form: from
// i = 1, while sample i has a neighbour on each side, it is removed (the samples after it shifting down) when
// its neighbours reproduce it, and i is tested again; else i moves on.
#pragma once

#include "sample_reduction.h"

template <class Value>
void reduceByShifting(std::vector<MTime>& times, std::vector<Value>& values, float tolerance) {
  for (size_t i = 1; i + 1 < times.size();) {
    if (reproduced(times, values, i - 1, i, i + 1, tolerance)) {
      times.erase(times.begin() + static_cast<std::ptrdiff_t>(i));
      values.erase(values.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}
