// The wildcard rule of directory iteration: names and patterns are compared part by part between dots,
// ignoring ASCII case, with "*" standing for the rest of a part that still has at least one character.
#pragma once

#include "jkwheels/export.h"

namespace JKwheels {

// The text after the last "\" or "/" of a full name (the whole name when it has neither).
JKWHEELS_API const char* entryName(const char* fullName);
// Whether the entry name matches the pattern; "*" alone matches everything.
JKWHEELS_API bool wildcardMatch(const char* pattern, const char* name);

}  // namespace JKwheels
