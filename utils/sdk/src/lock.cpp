// Mutexes, critical sections and the scope holder, each traced in the log: the first value of a line is the
// thread task id, the last the system handle.
#include "jutils/lock.h"

#include <stdint.h>

#include "jsys/task.h"
#include "sync_trace.h"

namespace Utils {

namespace {

constexpr const char* kSource = "utils/sdk/locker";

int threadTaskId() { return static_cast<int>(JIF_CurrentTaskId()); }

long handleValue(const void* handle) { return static_cast<long>(reinterpret_cast<intptr_t>(handle)); }

}  // namespace

Lock::~Lock() = default;

Mutex::Mutex() : mutex_(JIF_CreateMutex()) {
  traceUtils(2, kSource, 34, "%d Created mutex %ld", threadTaskId(), handleValue(mutex_));
}

// The trace comes first, while the handle still names a live mutex.
Mutex::~Mutex() {
  traceUtils(2, kSource, 39, "%d Destroying mutex %ld", threadTaskId(), handleValue(mutex_));
  JIF_DestroyMutex(mutex_);
}

// The two lines bracket the wait: a thread that is stuck shows "Waiting" with no "Got" after it.
void Mutex::enter() const {
  traceUtils(2, kSource, 47, "%d Waiting for mutex %ld", threadTaskId(), handleValue(mutex_));
  JIF_EnterMutex(mutex_);
  traceUtils(4, kSource, 49, "%d Got mutex %ld", threadTaskId(), handleValue(mutex_));
}

// Traced while the mutex is still held. After the release, another thread's "Got" line could come
// before this one and the log would show two owners.
void Mutex::exit() const {
  traceUtils(4, kSource, 55, "%d Exiting mutex %ld", threadTaskId(), handleValue(mutex_));
  JIF_ExitMutex(mutex_);
}

CriticalSection::CriticalSection() : section_(JIF_CreateCriticalSection()) {
  traceUtils(2, kSource, 63, "%d Created critical section %ld", threadTaskId(), handleValue(section_));
}

CriticalSection::~CriticalSection() {
  traceUtils(2, kSource, 69, "%d Destroying critical section %ld", threadTaskId(), handleValue(section_));
  JIF_DestroyCriticalSection(section_);
}

// Traced around the wait in the same way as Mutex::enter.
void CriticalSection::enter() const {
  traceUtils(2, kSource, 77, "%d Waiting for critical section %ld", threadTaskId(), handleValue(section_));
  JIF_EnterCriticalSection(section_);
  traceUtils(4, kSource, 80, "%d Got critical section %ld", threadTaskId(), handleValue(section_));
}

void CriticalSection::exit() const {
  traceUtils(4, kSource, 87, "%d Exiting critical section %ld", threadTaskId(), handleValue(section_));
  JIF_ExitCriticalSection(section_);
}

// Keeps pointers to the lock and to the file name without copying either, so both must outlive the
// Locker. The constructor returns once the lock is held.
Locker::Locker(const Lock& lock, const char* file, int line) : lock_(&lock), file_(file), line_(line) {
  traceUtils(3, kSource, 95, "%d Taking lock at file:'%s', line:%d", threadTaskId(), file_, line_);
  lock_->enter();
}

// Repeats the place where the lock was taken, so that the two lines of a scope can be paired in
// the log, and writes it before the lock is released.
Locker::~Locker() {
  traceUtils(3, kSource, 102, "%d Freeing lock taken at file:'%s', line:%d", threadTaskId(), file_, line_);
  lock_->exit();
}

}  // namespace Utils
