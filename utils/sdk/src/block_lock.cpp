// The light lock over a cooperative event, and the heavy lock over a critical section.
#include "jutils/block_lock.h"

#include "jsys/assertion.h"
#include "jsys/coop.h"
#include "sync_trace.h"

namespace Utils {

namespace {

constexpr const char* kSource = "utils/sdk/block";
constexpr int kNoOwner = -1;

}  // namespace

JtLightBLock::JtLightBLock(const char* name)
    : name_(name), count_(0), owner_(kNoOwner), event_(JIF_CreateEventCoop(0, 1)) {}

JtLightBLock::~JtLightBLock() {
  if (owner_ != kNoOwner) JfAssert__("owner_ == (unsigned long)-1", kSource, 144);
  JIF_DestroyEventCoop(event_);
}

void JtLightBLock::lock() {
  const int task = JIF_CurrentTaskIdCoop();
  // A task that already holds the lock only counts one level deeper; waiting on the event would
  // make it wait for itself.
  if (task == owner_) {
    ++count_;
    return;
  }
  JIF_WaitEventCoop(event_);
  owner_ = task;
  count_ = 1;
}

void JtLightBLock::unlock() {
  // An unlock by a task that is not the owner is traced and changes nothing.
  if (JIF_CurrentTaskIdCoop() != owner_) {
    traceUtils(0, kSource, 163, "BLock violation: %s", name_);
    return;
  }
  if (--count_ == 0) {
    // Cleared before the event is set, so that the id of the next owner cannot be overwritten.
    owner_ = kNoOwner;
    JIF_SetEventCoop(event_);
  }
}

JtLightBLocker::JtLightBLocker(JtLightBLock& lock) : lock_(&lock), released_(false) { lock_->lock(); }

JtLightBLocker::~JtLightBLocker() {
  if (!released_) lock_->unlock();
}

// released_ keeps the destructor from unlocking again after an early release.
void JtLightBLocker::unlock() {
  released_ = true;
  lock_->unlock();
}

// The name is not kept, and no owner is recorded on this side.
JtHeavyBLock::JtHeavyBLock(const char*) : section_(JIF_CreateCriticalSection()) {}

JtHeavyBLock::~JtHeavyBLock() { JIF_DestroyCriticalSection(section_); }

void JtHeavyBLock::lock() { JIF_EnterCriticalSection(section_); }

void JtHeavyBLock::unlock() { JIF_ExitCriticalSection(section_); }

}  // namespace Utils
