// The library's own components, made through jcom under the library's name as every caller makes them.
#pragma once

#include "jaudiodata/component_ref.h"
#include "jaudiodata/format.h"
#include "jaudiodata/location.h"
#include "jaudiodata/manager.h"

namespace AudioData {

// A new format with no valid fields, merged from `from` when given; null when none could be made.
ComponentRef<Format> newFormat(Format* from = nullptr);
// A new location of the same kind and values; null when none could be made.
ComponentRef<AudioDataLocation> copyLocation(AudioDataLocation* location);
// The manager, asked for its extended interface.
ComponentRef<JtManager> theManager();

}  // namespace AudioData
