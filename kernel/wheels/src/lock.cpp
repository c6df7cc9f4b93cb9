// The shared mutex bodies and their handles.
#include "jkwheels/lock.h"

#include <new>

#include "jsys/sync.h"

// The name is kept as the bare pointer, not copied, so the text must live as long as the body
// does.
LockRep::LockRep(const char* name) : name_(name) { init(); }

LockRep::~LockRep() {
  if (mutex_) JIF_DestroyMutex(mutex_);
}

void LockRep::init() { mutex_ = JIF_CreateMutex(); }

bool LockRep::lock() const {
  JIF_EnterMutex(mutex_);
  return true;
}

bool LockRep::unlock() const {
  JIF_ExitMutex(mutex_);
  return true;
}

Lock::Lock(const char* name) : rep_(new (std::nothrow) LockRep(name)) {
  if (rep_) rep_->incRef();
}

Lock::Lock(const Lock& other) { *this = other; }

Lock& Lock::operator=(const Lock& other) {
  LockRep* const shared = other.rep_;
  // The new body is counted before the old one is released, so assigning a handle to itself cannot
  // bring the count to zero and delete the body in between.
  if (shared) shared->incRef();
  purge();
  rep_ = shared;
  return *this;
}

Lock::~Lock() { purge(); }

void Lock::purge() {
  LockRep* const released = rep_;
  if (!released) return;
  rep_ = nullptr;
  if (released->decRef() == 0) delete released;
}

// A handle whose body could not be allocated still reports success, though it excludes nobody.
bool Lock::lock() const { return rep_ ? rep_->lock() : true; }

bool Lock::unlock() const { return rep_ ? rep_->unlock() : true; }

Locker::Locker(const Lock& lock) : lock_(&lock), killed_(false) { lock_->lock(); }

Locker::~Locker() {
  if (!killed_) lock_->unlock();
}

void Locker::kill() {
  lock_->unlock();
  // Keeps the destructor from unlocking a second time.
  killed_ = true;
}
