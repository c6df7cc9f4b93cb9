// What the tests of the mastering tool's lists share: limits that judge nothing, and image clips to count.
#pragma once

#include "jserver/clip.h"
#include "mastering/clumper_limits.h"

namespace JDataTest {

struct NoLimits : JEditor::ClumperLimits {
  uint64_t memoryLimitBytes() const override { return 0; }
  uint64_t accessSpeedBytes() const override { return 0; }
};

// An image clip of that size in the database, saved as PNG with alpha (32 bits a pixel).
J::Clip imageClip(const char* name, int width, int height, const J::Database& database);

}  // namespace JDataTest
