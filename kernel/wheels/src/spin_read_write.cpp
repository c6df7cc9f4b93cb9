// The reader-writer spin lock. Whether the lock is written is told by the writer's depth, so that any task,
// whatever its id, excludes readers while it writes. Waiting goes through JIF_YieldCoop, which belongs to the
// host thread of the cooperative tasks, so the writer is identified by its cooperative task id: the tasks of
// one host thread share their thread's task id.
#include "jkwheels/spin_read_write.h"

#include "jsys/coop.h"

namespace {

uint32_t callingTask() { return static_cast<uint32_t>(JIF_CurrentTaskIdCoop()); }

}  // namespace

void JtSpinReadWrite::init() {
  guard_ = JtSpinLock();
  readers_ = 0;
  writeDepth_ = 0;
  writer_ = 0;
}

bool JtSpinReadWrite::writtenByOther(uint32_t caller) const { return writeDepth_ != 0 && writer_ != caller; }

void JtSpinReadWrite::readLock() const {
  guard_.lock();
  if (writeDepth_ != 0) {
    const uint32_t caller = callingTask();
    while (writtenByOther(caller)) {
      guard_.unlock();
      JIF_YieldCoop();
      guard_.lock();
    }
  }
  ++readers_;
  guard_.unlock();
}

void JtSpinReadWrite::readUnlock() const {
  guard_.lock();
  --readers_;
  guard_.unlock();
}

void JtSpinReadWrite::writeLock() const {
  const uint32_t caller = callingTask();
  guard_.lock();
  while (readers_ != 0 || writtenByOther(caller)) {
    guard_.unlock();
    JIF_YieldCoop();
    guard_.lock();
  }
  writer_ = caller;
  ++writeDepth_;
  guard_.unlock();
}

void JtSpinReadWrite::writeUnlock() const {
  guard_.lock();
  --writeDepth_;
  if (writeDepth_ == 0) writer_ = 0;
  guard_.unlock();
}

JtSpinReadLocker::JtSpinReadLocker(const JtSpinReadWrite& lock) : lock_(&lock) { lock_->readLock(); }

JtSpinReadLocker::~JtSpinReadLocker() { lock_->readUnlock(); }

JtSpinWriteLocker::JtSpinWriteLocker(const JtSpinReadWrite& lock) : lock_(&lock) { lock_->writeLock(); }

JtSpinWriteLocker::~JtSpinWriteLocker() { lock_->writeUnlock(); }
