// The light block lock: an auto-reset cooperative event, set while the lock is free.
#include "jkwheels/block_lock.h"

#include "jsys/coop.h"

JtLightBLock::JtLightBLock(const char* name) : name_(name), event_(JIF_CreateEventCoop(0, 1)) {}

JtLightBLock::~JtLightBLock() { JIF_DestroyEventCoop(event_); }

void JtLightBLock::lock() {
  const int caller = JIF_CurrentTaskIdCoop();
  // The holder nests by counting; waiting here would block it on the event that its own first lock
  // consumed.
  if (caller == owner_) {
    ++count_;
    return;
  }
  JIF_WaitEventCoop(event_);
  owner_ = caller;
  count_ = 1;
}

void JtLightBLock::unlock() {
  if (count_-- == 1) {
    // The owner is cleared before the event is set: a waiter let through stores its own id, which
    // a later clear would erase.
    owner_ = -1;
    JIF_SetEventCoop(event_);
  }
}

JtLightBLocker::JtLightBLocker(JtLightBLock& lock) : lock_(&lock), released_(false) { lock_->lock(); }

JtLightBLocker::~JtLightBLocker() {
  if (!released_) lock_->unlock();
}

void JtLightBLocker::unlock() {
  released_ = true;
  lock_->unlock();
}
