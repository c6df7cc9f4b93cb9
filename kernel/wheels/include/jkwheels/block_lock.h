// The kernel's block locks. JtBLock and JtReadWriteBLock and their holders do nothing; JtLightBLock is a
// recursive lock of the cooperative tasks whose waiters block on a cooperative event.
#pragma once

#include <cstdint>

#include "jkwheels/export.h"
#include "jutils/block_lock.h"

// The plain and read-write block locks are the utility library's own, which give no protection.
using JtBLock = Utils::JtBLock;
using JtBLocker = Utils::JtBLocker;
using JtReadWriteBLock = Utils::JtReadWriteBLock;
using JtReadWriteBLocker = Utils::JtReadWriteBLocker;

class JKWHEELS_API JtLightBLock {
 public:
  // The name is not copied and must outlive the lock.
  explicit JtLightBLock(const char* name);
  ~JtLightBLock();
  // A lock owns its event: copies would destroy it twice.
  JtLightBLock(const JtLightBLock&) = delete;
  JtLightBLock& operator=(const JtLightBLock&) = delete;

  const char* name() const { return name_; }
  // Recursive for the owning task; other tasks wait on the event.
  void lock();
  // Frees the lock at the unlock that matches the first lock.
  void unlock();

  int32_t count() const { return count_; }
  int owner() const { return owner_; }

 private:
  const char* name_;
  int32_t count_ = 0;
  // The cooperative task holding the lock, -1 when free.
  int owner_ = -1;
  int event_;
};

class JKWHEELS_API JtLightBLocker {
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
