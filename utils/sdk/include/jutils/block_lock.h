// The kernel's block locks. The plain and read-write block locks and their holders give no protection: every
// operation does nothing. The light lock serialises the cooperative tasks of the host thread and is re-entrant
// per task; the heavy lock is a critical section between operating-system threads.
#pragma once

#include "jsys/sync.h"
#include "jutils/export.h"

namespace Utils {

class JUTILS_API JtBLock {
 public:
  explicit JtBLock(const char*) {}
  void lock() {}
  void unlock() {}
};

class JUTILS_API JtBLocker {
 public:
  explicit JtBLocker(JtBLock&) {}
  void unlock() {}
};

class JUTILS_API JtReadWriteBLock {
 public:
  explicit JtReadWriteBLock(const char*) {}
  void readLock() {}
  void readUnlock() {}
  void writeLock() {}
  void writeUnlock() {}
};

class JUTILS_API JtReadWriteBLocker {
 public:
  explicit JtReadWriteBLocker(JtReadWriteBLock&) {}
  void readLock() {}
  void readUnlock() {}
  void writeLock() {}
  void writeUnlock() {}
  void kill() {}
};

// Free, or owned by one cooperative task that has locked it `count` times. Other tasks that lock it wait on its
// event (automatic reset) and so let the rest run. The name is the caller's text and must outlive the lock.
class JUTILS_API JtLightBLock {
 public:
  explicit JtLightBLock(const char* name);
  // The lock must be free.
  ~JtLightBLock();
  JtLightBLock(const JtLightBLock&) = delete;
  JtLightBLock& operator=(const JtLightBLock&) = delete;

  void lock();
  // Only the owning task releases it; an unlock from any other task is logged and refused.
  void unlock();
  const char* name() const { return name_; }

 private:
  const char* name_;
  int count_;
  int owner_;
  int event_;
};

// Locks on construction and unlocks on destruction unless unlocked early.
class JUTILS_API JtLightBLocker {
 public:
  explicit JtLightBLocker(JtLightBLock& lock);
  ~JtLightBLocker();
  JtLightBLocker(const JtLightBLocker&) = delete;
  JtLightBLocker& operator=(const JtLightBLocker&) = delete;

  void unlock();

 private:
  JtLightBLock* lock_;
  bool released_;
};

class JUTILS_API JtHeavyBLock {
 public:
  explicit JtHeavyBLock(const char* name);
  ~JtHeavyBLock();
  JtHeavyBLock(const JtHeavyBLock&) = delete;
  JtHeavyBLock& operator=(const JtHeavyBLock&) = delete;

  void lock();
  void unlock();

 private:
  JIF_CriticalSection* section_;
};

}  // namespace Utils
