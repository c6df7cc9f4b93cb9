// Events to wait on: WaitableEvent over an operating-system event, shared between threads, and
// CoopWaitableEvent over a cooperative event, which lets the other cooperative tasks of the host thread run
// while one waits. A manual-reset event stays set until reset; an automatic-reset one lets one waiter through.
#pragma once

#include "jsys/sync.h"
#include "jutils/export.h"
#include "jutils/object.h"

namespace Utils {

class JUTILS_API WaitableEvent : public Object {
 public:
  WaitableEvent(bool manualReset, bool initiallySet);
  ~WaitableEvent() override;
  WaitableEvent(const WaitableEvent&) = delete;
  WaitableEvent& operator=(const WaitableEvent&) = delete;

  void set();
  void reset();
  void wait();
  // True when the event was signalled within that many seconds.
  bool wait(double seconds);

 private:
  JIF_Event* event_;
};

// Belongs to the host thread of the cooperative tasks.
class JUTILS_API CoopWaitableEvent : public Object {
 public:
  CoopWaitableEvent(bool manualReset, bool initiallySet);
  ~CoopWaitableEvent() override;
  CoopWaitableEvent(const CoopWaitableEvent&) = delete;
  CoopWaitableEvent& operator=(const CoopWaitableEvent&) = delete;

  void set();
  void reset();
  void wait();
  // True when the event was signalled within that many seconds.
  bool wait(double seconds);

 private:
  int event_;
};

}  // namespace Utils
