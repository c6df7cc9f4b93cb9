// A vector of names kept in ascending order: the search for a name and the insertion at its place.
#pragma once

#include <stdint.h>

#include "jutils/string.h"
#include "jutils/vector.h"

// True with the name's index when present, else false with the index where it would be inserted.
bool findSorted(const Utils::Vector<Utils::String>& names, const Utils::String& text, uint32_t& index);
bool containsSorted(const Utils::Vector<Utils::String>& names, const Utils::String& text);
// Inserts the name at its place unless present; false when it was present.
bool insertSorted(Utils::Vector<Utils::String>& names, const Utils::String& text);
