// The spin lock: test-and-set of bit 0, yielding to the other cooperative tasks (or, away from their host
// thread, to the other threads) between tries.
#include "jkwheels/spin_lock.h"

#include "jkwheels/atomics.h"
#include "jsys/coop.h"

JtSpinLock::JtSpinLock(const JtSpinLock& other) : word_(other.word_) {}

JtSpinLock& JtSpinLock::operator=(const JtSpinLock& other) {
  word_ = other.word_;
  return *this;
}

void JtSpinLock::lock() const {
  while (atomic_testandset(reinterpret_cast<char volatile*>(&word_), 0) == 1) JIF_YieldWaiting();
}

void JtSpinLock::unlock() const { __atomic_store_n(&word_, 0u, __ATOMIC_RELEASE); }

JtSpinLocker::JtSpinLocker(const JtSpinLock& spinLock) : lock_(&spinLock), released_(false) { lock_->lock(); }

JtSpinLocker::~JtSpinLocker() {
  if (!released_) lock_->unlock();
  released_ = true;
}

void JtSpinLocker::lock() {
  lock_->lock();
  released_ = false;
}

void JtSpinLocker::unlock() {
  released_ = true;
  lock_->unlock();
}

void JtSpinLocker::init() { released_ = false; }
