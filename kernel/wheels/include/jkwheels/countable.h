// Reference counts for shared kernel objects: Countable, whose count is read and changed atomically so that
// holders on several threads (queries on shared objects) may count it, and JtMTCountable, which changes it
// through the kit's atomic operations.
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

  unsigned int refCount() const { return __atomic_load_n(&count_, __ATOMIC_RELAXED); }
  void refCount(unsigned int count) { __atomic_store_n(&count_, count, __ATOMIC_RELAXED); }
  void incRef() { __atomic_add_fetch(&count_, 1u, __ATOMIC_RELAXED); }
  // Decrements and returns the new count; there is no floor at 0.
  unsigned int decRef() { return __atomic_sub_fetch(&count_, 1u, __ATOMIC_ACQ_REL); }
  void init() { refCount(0); }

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
