/*
 * Finds the neighbour of a value in a fixed list of lengths or angles by binary search. The
 * tolerance moves the search point slightly past the value, so one that differs from a preset only
 * by rounding still steps to the next preset instead of landing on its own.
 */
#include "gridsnap/grid_snap_presets.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace JEditor {

namespace {

// How far apart, relative to the value, a value and a preset still count as one.
constexpr float kTolerance = 1.0e-4f;

// Both lists must stay in ascending order, as the binary searches rely on it.
const std::vector<float>& presets(PresetKind kind) {
  static const std::vector<float> lengths = {0.001f, 0.002f, 0.005f, 0.01f, 0.02f, 0.05f, 0.1f,
                                             0.2f,   0.5f,   1.0f,   2.0f,  5.0f,  10.0f, 20.0f,
                                             50.0f,  100.0f, 200.0f, 500.0f, 1000.0f};
  static const std::vector<float> angles = {1.0f, 2.0f, 5.0f, 10.0f, 15.0f, 22.5f, 30.0f, 45.0f, 90.0f};
  return kind == PresetKind::Length ? lengths : angles;
}

}  // namespace

// For the length 0.1 the search starts at 0.09999, finds 0.1 and steps back to 0.05; 0.3 gives
// 0.2, and 5000 gives 1000.
float lowerPreset(PresetKind kind, float value) {
  const std::vector<float>& values = presets(kind);
  const auto above = std::lower_bound(values.begin(), values.end(), value * (1.0f - kTolerance));
  return above == values.begin() ? value : *std::prev(above);
}

// For the length 0.1 the search starts at 0.10001 and finds 0.2. From 1000 upwards there is no
// higher length and the value stays.
float higherPreset(PresetKind kind, float value) {
  const std::vector<float>& values = presets(kind);
  const auto above = std::upper_bound(values.begin(), values.end(), value * (1.0f + kTolerance));
  return above == values.end() ? value : *above;
}

}  // namespace JEditor
