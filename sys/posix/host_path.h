// Turns the kit's paths into the operating system's: "\" and "/" both separate, and a leading root prefix
// stands for the root directory of file serving.
#pragma once

#include <stddef.h>

namespace jsys {

enum class RootPrefixes { None, DollarRootOnly, DollarRootAndRootColon };

// Writes the host form of `path` into `out`. False when it does not fit in `size` bytes, or when a path under
// the root climbs out of it with "..".
bool hostPath(const char* path, RootPrefixes prefixes, char* out, size_t size);

// True when `path` ends in a separator of either kind.
bool endsInSeparator(const char* path);

}  // namespace jsys
