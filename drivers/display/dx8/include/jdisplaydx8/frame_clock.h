// The clock that paces presents, and the suspension that waits for the next refresh: the zero-based time and
// the cooperative suspend of jsys, replaceable by tests so that no test sleeps.
#pragma once

#include "jdisplaydx8/export.h"

namespace Draw {

class JDISPLAYDX8_API DX8FrameClock {
 public:
  virtual ~DX8FrameClock() = default;
  // Seconds from a fixed start.
  virtual double now();
  virtual void suspendFor(float seconds);

  // The clock every back buffer uses; null puts the system's back.
  static DX8FrameClock* current();
  static void set(DX8FrameClock* clock);
};

}  // namespace Draw
