// A spin lock of one word that yields to the other cooperative tasks while it waits (to the other threads
// on a thread that does not host the tasks), and its scope holder.
// The lock is not recursive: a task must not take it twice.
#pragma once

#include <cstdint>

#include "jkwheels/export.h"

class JKWHEELS_API JtSpinLock {
 public:
  JtSpinLock() = default;
  JtSpinLock(const JtSpinLock& other);
  JtSpinLock& operator=(const JtSpinLock& other);

  void lock() const;
  void unlock() const;

 private:
  // 0 is free; bit 0 set is held.
  mutable volatile uint32_t word_ = 0;
};

class JKWHEELS_API JtSpinLocker {
 public:
  explicit JtSpinLocker(const JtSpinLock& spinLock);
  ~JtSpinLocker();
  JtSpinLocker(const JtSpinLocker&) = delete;
  JtSpinLocker& operator=(const JtSpinLocker&) = delete;

  void lock();
  void unlock();
  void init();

 private:
  const JtSpinLock* lock_;
  bool released_;
};
