// Locks that serialise operating-system threads: a mutex (not re-entrant) and a critical section (re-entrant in
// its thread) behind one abstract interface, and Locker, which holds a lock for the length of a scope. Every
// operation traces itself in the log (category "utils", debug) so that lock problems can be followed there.
#pragma once

#include "jsys/sync.h"
#include "jutils/export.h"

namespace Utils {

class JUTILS_API Lock {
 public:
  virtual ~Lock();
  virtual void enter() const = 0;
  virtual void exit() const = 0;

 protected:
  Lock() = default;
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;
};

// Any thread may exit it, and a thread that enters twice waits for itself.
class JUTILS_API Mutex : public Lock {
 public:
  Mutex();
  ~Mutex() override;
  void enter() const override;
  void exit() const override;

 private:
  JIF_Mutex* mutex_;
};

// The owning thread may enter again; it exits as often as it entered.
class JUTILS_API CriticalSection : public Lock {
 public:
  CriticalSection();
  ~CriticalSection() override;
  void enter() const override;
  void exit() const override;

 private:
  JIF_CriticalSection* section_;
};

// Enters the lock on construction and exits it on destruction; the file and line name the place that took it.
class JUTILS_API Locker {
 public:
  Locker(const Lock& lock, const char* file, int line);
  ~Locker();
  Locker(const Locker&) = delete;
  Locker& operator=(const Locker&) = delete;

 private:
  const Lock* lock_;
  const char* file_;
  int line_;
};

}  // namespace Utils
