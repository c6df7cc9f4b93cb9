// The readers of property values: a bool word, a float, an integer, an "r,g,b" colour, and the items of a list
// value. Numbers are read in the C locale.
#pragma once

#include <stdint.h>

#include "jutils/string.h"
#include "jutils/vector.h"

// "1", "0", or true, t, yes, y, false, f, no, n in any case; anything else is no bool (no message).
bool parseBool(const char* text, bool& value);
// A float as "%f" reads it, trailing text allowed; an error is logged when there is none.
bool parseFloat(const char* text, float& value);
// The integer as atoi reads it: a text that is no number reads as 0. Always true.
bool parseInt(const char* text, int& value);
// Three integers "r,g,b" into alpha 255 and the three bytes below it; an error is logged for fewer.
bool parseColor(const char* text, uint32_t& value);
// The maximal runs of characters other than blanks, tabs, commas and colons.
Utils::Vector<Utils::String> splitValue(const char* text);
