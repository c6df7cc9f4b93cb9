// What the mastering tool counts for one object: its memory (with the samples of an audio clip, which are
// resident once loaded) and its disk bytes (with the data of any clip).
#pragma once

#include <cstdint>

#include "jserver/object.h"

namespace JEditor {

uint64_t clumperMemorySize(const J::Object& object);
uint64_t clumperDiskSize(const J::Object& object);

}  // namespace JEditor
