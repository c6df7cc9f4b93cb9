// The high-resolution clock that times cooperative sleeps and gives the whole system its zero-based time: a tick
// counter read against a zero taken when the clock was built, with the last reading kept for the scheduler.
#pragma once

#include <stdint.h>

class SysClock {
public:
  // Reads the counter and keeps (counter - zero) as the last sample.
  virtual void sample() = 0;
  // The last sample: ticks since the zero.
  virtual uint64_t now() const = 0;
  // Ticks per second.
  virtual uint64_t frequency() const = 0;
  // Seconds per tick.
  virtual double period() const = 0;

protected:
  ~SysClock() = default;
};

// The clock on CLOCK_MONOTONIC, counting nanoseconds.
class MonotonicClock final : public SysClock {
public:
  // A clock whose zero is this moment.
  MonotonicClock();

  void sample() override;
  uint64_t now() const override;
  uint64_t frequency() const override;
  double period() const override;

  // A clock with the same zero and no sample of its own, for readers other than the clock's owner.
  MonotonicClock withSameZero() const;

  // The process-wide clock, built on first use; its zero is that moment. It is never destroyed.
  static MonotonicClock& processClock();

private:
  explicit MonotonicClock(uint64_t zero);

  uint64_t frequency_;
  double period_;
  uint64_t zero_;
  uint64_t lastSample_;
};
