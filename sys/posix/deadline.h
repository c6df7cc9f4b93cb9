// Absolute deadlines on the monotonic clock for the timed waits of jsys.
#pragma once

#include <stdint.h>
#include <time.h>

namespace jsys {

inline timespec monotonicDeadline(int milliseconds) {
  timespec deadline;
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  deadline.tv_sec += milliseconds / 1000;
  deadline.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
  // Both addends are below one second, so one carry is enough, and timed waits refuse a tv_nsec of
  // 1000000000 or more. With the clock at 10.7 s, 1500 ms gives 11 s and 1200000000 ns, carried to
  // 12 s and 200000000 ns.
  if (deadline.tv_nsec >= 1000000000L) {
    deadline.tv_sec += 1;
    deadline.tv_nsec -= 1000000000L;
  }
  return deadline;
}

inline timespec monotonicDeadlineAfterNanoseconds(uint64_t nanoseconds) {
  constexpr uint64_t kPerSecond = 1000000000u;
  timespec deadline;
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  // Splitting off whole seconds first keeps the nanosecond sum below two seconds.
  deadline.tv_sec += static_cast<time_t>(nanoseconds / kPerSecond);
  deadline.tv_nsec += static_cast<long>(nanoseconds % kPerSecond);
  if (deadline.tv_nsec >= static_cast<long>(kPerSecond)) {
    deadline.tv_sec += 1;
    deadline.tv_nsec -= static_cast<long>(kPerSecond);
  }
  return deadline;
}

}  // namespace jsys
