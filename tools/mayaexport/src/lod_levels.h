// The levels of the level-of-detail holders that deferred meshes and skins make: each record put at its
// level of its holder's list, and the first level a holder lacks.
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <vector>

// Puts the record (with its `holder` and `level`) at its level, growing the holder's list with empty places;
// a later record of the same level takes the place.
template <class Record>
void placeLevel(std::map<std::string, std::vector<const Record*>>& holders, const Record& record) {
  std::vector<const Record*>& levels = holders[record.holder.text()];
  const size_t level = static_cast<size_t>(record.level);
  if (levels.size() <= level) levels.resize(level + 1);
  levels[level] = &record;
}

// The number (from 1) of the first empty level below the highest; 0 when none is empty.
template <class Record>
unsigned int missingLevel(const std::vector<const Record*>& levels) {
  const auto missing = std::find(levels.begin(), levels.end(), nullptr);
  return missing == levels.end() ? 0u : static_cast<unsigned int>(missing - levels.begin()) + 1;
}
