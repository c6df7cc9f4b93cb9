// Reference counts for shared kernel objects: the plain count Countable, and JtMTCountable, whose count is
// changed only through the atomic operations so that holders on different threads may share it.
#pragma once

#include <cstdint>

#include "jkwheels/export.h"
#include "jkwheels/spin_lock.h"

class JKWHEELS_API Countable {
 public:
  Countable() = default;
  ~Countable() = default;
  Countable(const Countable& other);
  Countable& operator=(const Countable& other);

  unsigned int refCount() const { return count_; }
  void refCount(unsigned int count) { count_ = count; }
  void incRef() { count_ = count_ + 1; }
  // Decrements and returns the new count; there is no floor at 0.
  unsigned int decRef() {
    count_ = count_ - 1;
    return count_;
  }
  void init() { count_ = 0; }

 protected:
  volatile uint32_t count_ = 0;
};

class JKWHEELS_API JtMTCountable : public Countable, public JtSpinLock {
 public:
  JtMTCountable() = default;
  ~JtMTCountable() = default;
  JtMTCountable(const JtMTCountable& other) = default;
  JtMTCountable& operator=(const JtMTCountable& other) = default;

  void incRef();
  // Decrements atomically and returns the new count.
  unsigned int decRef();
};
