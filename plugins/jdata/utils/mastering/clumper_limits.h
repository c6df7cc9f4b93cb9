// What the mastering tool's result is judged against: the memory limit that colours the zone rows and the
// access speed that turns disk bytes into load times. The tool's dialog supplies them from its fields.
#pragma once

#include <cstdint>

namespace JEditor {

class ClumperLimits {
 public:
  virtual ~ClumperLimits() = default;
  virtual uint64_t memoryLimitBytes() const = 0;
  // Bytes per second; 0 when no speed is given.
  virtual uint64_t accessSpeedBytes() const = 0;
};

}  // namespace JEditor
