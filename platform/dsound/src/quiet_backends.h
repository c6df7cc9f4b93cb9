// The libraries under OpenAL Soft print their troubles on the standard error stream: ALSA a dozen lines and
// OpenAL Soft its own whenever no sound device is there. The layer keeps them quiet, once, before its first
// OpenAL call; what matters reaches the caller as a failed call. A log level the user set for OpenAL Soft
// stands.
#pragma once

namespace DSound {

void quietBackends();

}  // namespace DSound
