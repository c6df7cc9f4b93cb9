// The whole text of a read stream.
#pragma once

#include <string>

#include "jnet/stream.h"

namespace GameDev {

// False when the stream is null, fails, or holds more than a game text may (64 MiB).
bool readWholeStream(Net::ReadStream* stream, std::string& text);

}  // namespace GameDev
