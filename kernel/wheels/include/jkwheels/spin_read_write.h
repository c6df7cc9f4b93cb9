// A reader-writer spin lock for cooperative tasks and threads: many readers or one writer, who may lock again
// and may also take read locks. Waiters yield to the other tasks (or threads) between tries; nobody is queued.
#pragma once

#include <cstdint>

#include "jkwheels/export.h"
#include "jkwheels/spin_lock.h"

class JKWHEELS_API JtSpinReadWrite {
 public:
  JtSpinReadWrite() = default;
  JtSpinReadWrite(const JtSpinReadWrite& other) = default;
  JtSpinReadWrite& operator=(const JtSpinReadWrite& other) = default;

  void init();
  void readLock() const;
  void readUnlock() const;
  // Recursive up to 255 levels. A task holding a read lock must not ask for the write lock.
  void writeLock() const;
  void writeUnlock() const;

 public:
  // Who holds the write lock: a mark of the holder's thread, and its cooperative task there.
  struct Holder {
    const void* thread = nullptr;
    uint32_t task = 0;
  };

 private:
  bool writtenByOther(const Holder& caller) const;

  // Guards the fields below.
  JtSpinLock guard_;
  mutable uint16_t readers_ = 0;
  // Recursion of the writer; the lock is written while it is not 0.
  mutable uint8_t writeDepth_ = 0;
  // Meaningful while writeDepth_ is not 0.
  mutable Holder writer_;
};

class JKWHEELS_API JtSpinReadLocker {
 public:
  explicit JtSpinReadLocker(const JtSpinReadWrite& lock);
  ~JtSpinReadLocker();
  JtSpinReadLocker(const JtSpinReadLocker&) = delete;
  JtSpinReadLocker& operator=(const JtSpinReadLocker&) = delete;

 private:
  const JtSpinReadWrite* lock_;
};

class JKWHEELS_API JtSpinWriteLocker {
 public:
  explicit JtSpinWriteLocker(const JtSpinReadWrite& lock);
  ~JtSpinWriteLocker();
  JtSpinWriteLocker(const JtSpinWriteLocker&) = delete;
  JtSpinWriteLocker& operator=(const JtSpinWriteLocker&) = delete;

 private:
  const JtSpinReadWrite* lock_;
};
