// File copy and the read-only attribute as the hosts' file calls give them. Paths may use "\" or "/".
// Read-only is a file without its owner's write bit (read by stat, so that it holds for root too); clearing it
// adds that bit; a copy keeps the source's mode bits.
#pragma once

#include <string>

#include "hostcommon/export.h"

namespace HostCommon {

// The path with every '\' turned into '/'; an absent path is empty.
HOSTCOMMON_API std::string systemPath(const char* path);
// Copies a regular file over `to` (refused when it exists and `failIfExists` is set).
HOSTCOMMON_API bool copyFile(const char* from, const char* to, bool failIfExists);

enum class FileKind { Missing, File, Folder };
HOSTCOMMON_API FileKind fileKind(const char* path);
// Whether the file exists without its owner's write permission.
HOSTCOMMON_API bool isReadOnly(const char* path);
// Sets or clears the read-only attribute; false for a missing file.
HOSTCOMMON_API bool setReadOnly(const char* path, bool readOnly);

}  // namespace HostCommon
