// The queue of a window's input and window events, from the display and input drivers that post them (from
// any thread) to the renderer's user that takes them out. A ring of 256 events under a mutex, with a counting
// semaphore that holds one unit per queued event, so a waiting get sleeps until the next post.
#pragma once

#include <cstdint>

#include "jdraw/export.h"
#include "jutils/object.h"

struct JIF_Mutex;
struct JIF_Semaphore;

namespace Draw {

// One event, copied by value. Drivers post ids and values here, never pointers.
struct Event {
  uint32_t kind;     // 0: no event
  uint32_t subKind;  // within the kind
  uint32_t data[5];  // opaque to the queue
};
static_assert(sizeof(Event) == 7 * sizeof(uint32_t), "an event is seven 32-bit words");

class JDRAW_API EventQueue : public Utils::Object {
 public:
  static constexpr unsigned int kCapacity = 256;
  // The one kind and sub-kind that the queue merges: a window's changes, of which only the newest counts.
  static constexpr uint32_t kWindowKind = 4;
  static constexpr uint32_t kWindowChange = 14;

  EventQueue();
  ~EventQueue() override;
  EventQueue(const EventQueue&) = delete;
  EventQueue& operator=(const EventQueue&) = delete;

  // Takes the oldest event. With `wait`, blocks the calling thread (and every cooperative task on it) until
  // one is posted; without, an empty queue gives the empty event: words 0 to 2 become 0, the rest stay.
  virtual void get(Event& out, bool wait);
  // Appends an event; a full queue drops it. A window change that follows a queued window change replaces
  // it in its place.
  virtual void post(const Event& event);
  // A new event kind for the process, 1 at the first call; safe from any thread.
  virtual uint32_t newEventKind();

 private:
  bool mergesWithLast(const Event& event) const;

  JIF_Mutex* mutex_;
  JIF_Semaphore* queued_;
  unsigned int writeIndex_;
  unsigned int readIndex_;
  unsigned int count_;
  Event slots_[kCapacity];
};

}  // namespace Draw
