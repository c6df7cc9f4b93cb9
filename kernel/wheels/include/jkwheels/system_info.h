// Facts about the machine the kernel runs on, gathered when the object is made.
#pragma once

#include <cstdint>

#include "jkwheels/export.h"

class JKWHEELS_API JtSystemInfo {
 public:
  JtSystemInfo();
  JtSystemInfo(const JtSystemInfo&) = default;
  JtSystemInfo& operator=(const JtSystemInfo&) = default;

  void init();
  uint32_t processorCount() const { return processorCount_; }

 private:
  uint32_t processorCount_ = 0;
};
