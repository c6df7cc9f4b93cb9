// A driver that a library offers under a kind ("Display", "Sound", "OS", "Input") and a name: the base of the
// display, sound, OS and input drivers, which register themselves from static objects when their library loads.
#pragma once

#include <cstdint>

#include "jdevices/export.h"

namespace J {

class JDEVICES_API Driver {
 public:
  // The name is not copied: it must live as long as the driver (a string literal).
  explicit Driver(const char* name) : reserved0_(0), name_(name), reserved1_(0) {}
  virtual ~Driver();
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;

  const char* name() const { return name_; }

 private:
  int32_t reserved0_;
  const char* name_;
  int32_t reserved1_;
};

}  // namespace J
