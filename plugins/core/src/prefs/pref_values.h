// Stored preference values read back with their defaults: a value that is missing, not a number, out of its
// range or not one of yes/no/true/false/1/0 reads as the default.
#pragma once

#include <cmath>

#include "jemanager/property_bag.h"

namespace JEditor {

inline unsigned int storedUInt(const Utils::Ref<PropertyBag>& bag, const char* key, unsigned int fallback,
                               unsigned int least, unsigned int most) {
  QString text;
  if (!bag || !bag->getString(key, text)) return fallback;
  bool ok = false;
  const unsigned int value = text.trimmed().toUInt(&ok, 0);
  return ok && value >= least && value <= most ? value : fallback;
}

// A length or an angle: greater than 0 and at most `most`.
inline float storedPositiveFloat(const Utils::Ref<PropertyBag>& bag, const char* key, float fallback, float most) {
  QString text;
  if (!bag || !bag->getString(key, text)) return fallback;
  bool ok = false;
  const float value = text.trimmed().toFloat(&ok);
  return ok && std::isfinite(value) && value > 0.0f && value <= most ? value : fallback;
}

inline bool storedBool(const Utils::Ref<PropertyBag>& bag, const char* key, bool fallback) {
  QString text;
  if (!bag || !bag->getString(key, text)) return fallback;
  const QString lower = text.trimmed().toLower();
  if (lower == QLatin1String("yes") || lower == QLatin1String("true") || lower == QLatin1String("1")) return true;
  if (lower == QLatin1String("no") || lower == QLatin1String("false") || lower == QLatin1String("0")) return false;
  return fallback;
}

}  // namespace JEditor
