// Audio levels as the audio pages store them: decibels from silence, -999, to full, 0. A stored level that is
// missing, not a number or outside that range reads as the default.
#pragma once

#include <cmath>

#include "jemanager/property_bag.h"

namespace JEditor {

constexpr float kSilentLevel = -999.0f;

inline float storedLevel(const Utils::Ref<PropertyBag>& bag, const char* key, float fallback) {
  float level = 0.0f;
  if (!bag || !bag->getFloat(key, level)) return fallback;
  return std::isfinite(level) && level >= kSilentLevel && level <= 0.0f ? level : fallback;
}

}  // namespace JEditor
