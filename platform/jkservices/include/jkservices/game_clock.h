// The game clock: the time of the game, which starts at 0 and moves only when the program that drives the
// game steps it or sets it, one frame at a time, and never backwards. The world media take their time stamps
// from it. It belongs to the thread that drives the game.
#pragma once

#include "jkservices/export.h"
#include "jutils/time.h"

class JKSERVICES_API JtGameClock {
 public:
  static JtGameClock& theGameClock();

  JtGameClock() = default;
  JtGameClock(const JtGameClock&) = delete;
  JtGameClock& operator=(const JtGameClock&) = delete;

  Utils::Time time() const { return time_; }

  // Moves the clock on by `elapsed`; false, and the clock unchanged, for a negative step or one that would
  // run past the clock's last time.
  bool step(const Utils::Time& elapsed);
  // Sets the clock; false, and the clock unchanged, for a time before the current one.
  bool set(const Utils::Time& time);

 private:
  Utils::Time time_;
};
