/*
 * Supplies time and waiting through one replaceable clock, where current() returns the clock last
 * set, or a built-in system one while none is set.
 */
#include "jdisplaydx8/frame_clock.h"

#include "jsys/coop.h"

namespace Draw {

namespace {

DX8FrameClock* installed = nullptr;

}  // namespace

double DX8FrameClock::now() { return JIF_ZeroBasedTime(); }

void DX8FrameClock::suspendFor(float seconds) { JIF_SuspendFor(seconds); }

DX8FrameClock* DX8FrameClock::current() {
  static DX8FrameClock system;
  return installed ? installed : &system;
}

void DX8FrameClock::set(DX8FrameClock* clock) { installed = clock; }

}  // namespace Draw
