// The reader-writer spin lock. Whether the lock is written is told by the writer's depth, so that any task,
// whatever its id, excludes readers while it writes. The writer is identified by its thread and, on the host
// thread of the cooperative tasks, by its task: the tasks of one host thread share that thread.
#include "jkwheels/spin_read_write.h"

#include "jsys/coop.h"

namespace {

thread_local const char threadMark = 0;

JtSpinReadWrite::Holder callingHolder() {
  return {&threadMark, static_cast<uint32_t>(JIF_CurrentTaskIdCoop())};
}

}  // namespace

void JtSpinReadWrite::init() {
  guard_ = JtSpinLock();
  readers_ = 0;
  writeDepth_ = 0;
  writer_ = Holder();
}

bool JtSpinReadWrite::writtenByOther(const Holder& caller) const {
  return writeDepth_ != 0 && (writer_.thread != caller.thread || writer_.task != caller.task);
}

void JtSpinReadWrite::readLock() const {
  guard_.lock();
  if (writeDepth_ != 0) {
    const Holder caller = callingHolder();
    while (writtenByOther(caller)) {
      guard_.unlock();
      JIF_YieldWaiting();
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
  const Holder caller = callingHolder();
  guard_.lock();
  while (readers_ != 0 || writtenByOther(caller)) {
    guard_.unlock();
    JIF_YieldWaiting();
    guard_.lock();
  }
  writer_ = caller;
  ++writeDepth_;
  guard_.unlock();
}

void JtSpinReadWrite::writeUnlock() const {
  guard_.lock();
  --writeDepth_;
  if (writeDepth_ == 0) writer_ = Holder();
  guard_.unlock();
}

JtSpinReadLocker::JtSpinReadLocker(const JtSpinReadWrite& lock) : lock_(&lock) { lock_->readLock(); }

JtSpinReadLocker::~JtSpinReadLocker() { lock_->readUnlock(); }

JtSpinWriteLocker::JtSpinWriteLocker(const JtSpinReadWrite& lock) : lock_(&lock) { lock_->writeLock(); }

JtSpinWriteLocker::~JtSpinWriteLocker() { lock_->writeUnlock(); }
