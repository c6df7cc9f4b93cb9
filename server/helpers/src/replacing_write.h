// Replaces a file only once its new content is complete: the content goes into a new file beside the
// target, which then takes the target's name. A symbolic link stays and the file it names is replaced; the
// new file takes the old file's permission bits (a new target gets those of the process's file mask).
#pragma once

#include <functional>

namespace JServerHelpers {

// `write` fills the open descriptor and gives the byte count, or -1 on failure. The byte count, or -1 when
// anything failed, in which case the target is untouched and the new file removed.
int writeReplacing(const char* path, const std::function<int(int descriptor)>& write);

}  // namespace JServerHelpers
