// The monotonic clock behind cooperative sleeps and zero-based time.
#include "common/clock.h"

#include <new>
#include <time.h>

namespace {

constexpr uint64_t kNanosecondsPerSecond = 1000000000u;

uint64_t readCounter() {
  timespec time;
  clock_gettime(CLOCK_MONOTONIC, &time);
  // The seconds are widened to 64 bits before the multiplication: 2 s and 5 ns become 2000000005.
  // The range covers more than 500 years.
  return static_cast<uint64_t>(time.tv_sec) * kNanosecondsPerSecond + static_cast<uint64_t>(time.tv_nsec);
}

MonotonicClock* buildProcessClock() {
  alignas(MonotonicClock) static unsigned char storage[sizeof(MonotonicClock)];
  return new (storage) MonotonicClock();
}

}  // namespace

MonotonicClock::MonotonicClock() : MonotonicClock(readCounter()) {}

MonotonicClock::MonotonicClock(uint64_t zero)
    : frequency_(kNanosecondsPerSecond),
      period_(1.0 / static_cast<double>(kNanosecondsPerSecond)),
      zero_(zero),
      lastSample_(0) {}

// Until the first call, now() returns the 0 set by the constructor.
void MonotonicClock::sample() { lastSample_ = readCounter() - zero_; }

uint64_t MonotonicClock::now() const { return lastSample_; }

uint64_t MonotonicClock::frequency() const { return frequency_; }

double MonotonicClock::period() const { return period_; }

MonotonicClock MonotonicClock::withSameZero() const { return MonotonicClock(zero_); }

MonotonicClock& MonotonicClock::processClock() {
  // Initialisation of a local static is thread-safe, so threads racing on the first call still
  // share one clock and one zero.
  static MonotonicClock* const clock = buildProcessClock();
  return *clock;
}
