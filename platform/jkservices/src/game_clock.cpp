/*
 * Advances a process-wide clock by checked steps or settings, refusing whatever would move it
 * back.
 */
#include "jkservices/game_clock.h"

JtGameClock& JtGameClock::theGameClock() {
  static JtGameClock clock;
  return clock;
}

bool JtGameClock::step(const Utils::Time& elapsed) {
  // Subtracting from tmax keeps the check itself from overflowing.
  if (elapsed < Utils::Time() || elapsed > Utils::Time::tmax - time_) return false;
  time_ += elapsed;
  return true;
}

bool JtGameClock::set(const Utils::Time& time) {
  if (time < time_) return false;
  time_ = time;
  return true;
}
