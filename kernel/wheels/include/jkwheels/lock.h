// A named system mutex shared through counted handles: Lock is the handle, LockRep the shared body, whose
// atomic count lets handles be copied and dropped on different threads. Locker holds a Lock for a scope.
#pragma once

#include "jkwheels/countable.h"
#include "jkwheels/export.h"

struct JIF_Mutex;

class JKWHEELS_API LockRep : public JtMTCountable {
 public:
  // The name is not copied and must outlive the lock.
  explicit LockRep(const char* name);
  virtual ~LockRep();
  // A body owns its mutex: copies would destroy it twice.
  LockRep(const LockRep&) = delete;
  LockRep& operator=(const LockRep&) = delete;

  const char* name() const { return name_; }
  bool lock() const;
  bool unlock() const;

 private:
  void init();

  const char* name_;
  JIF_Mutex* mutex_ = nullptr;
};

class JKWHEELS_API Lock {
 public:
  Lock() = default;
  // A new body with that name; without memory for it the lock has no body.
  explicit Lock(const char* name);
  Lock(const Lock& other);
  Lock& operator=(const Lock& other);
  ~Lock();

  void purge();
  // True when there is no body.
  bool lock() const;
  bool unlock() const;
  bool valid() const { return rep_ != nullptr; }
  LockRep* operator->() const { return rep_; }

 private:
  LockRep* rep_ = nullptr;
};

class JKWHEELS_API Locker {
 public:
  explicit Locker(const Lock& lock);
  ~Locker();
  Locker(const Locker&) = delete;
  Locker& operator=(const Locker&) = delete;

  // Unlocks now; the destructor then leaves the lock alone.
  void kill();

 private:
  const Lock* lock_;
  bool killed_;
};
