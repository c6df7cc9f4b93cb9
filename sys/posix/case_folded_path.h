// Finding files by names that may come from a case-insensitive system: where a component of a path is missing
// in its exact form, the entry of its folder that matches it case-insensitively stands for it.
#pragma once

#include <stddef.h>

namespace jsys {

enum class FoldedComponents { All, FoldersOnly };

// Writes into `out` the path of an existing entry for `path` ("/"-separated), each missing component replaced
// by a case-insensitive match. With FoldersOnly the last component is kept as given, so that a new file can
// be created with its name as given in an existing folder. False when some component has no match or the
// result does not fit in `size` bytes.
bool foldPathCase(const char* path, FoldedComponents components, char* out, size_t size);

}  // namespace jsys
