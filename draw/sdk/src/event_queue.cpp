/*
 * Carries events between threads through a fixed ring of slots. The mutex guards the slots, both
 * indices and the count, while the semaphore is released once for each slot filled, so a waiting
 * reader sleeps until an event is there.
 */
#include "jdraw/event_queue.h"

#include <atomic>

#include "jsys/sync.h"

namespace Draw {

namespace {

std::atomic<uint32_t> nextEventKind{1};

bool isWindowChange(const Event& event) {
  return event.kind == EventQueue::kWindowKind && event.subKind == EventQueue::kWindowChange;
}

}  // namespace

EventQueue::EventQueue()
    : mutex_(JIF_CreateMutex()), queued_(JIF_CreateSemaphore(kCapacity)), writeIndex_(0), readIndex_(0),
      count_(0), slots_() {}

EventQueue::~EventQueue() {
  JIF_DestroySemaphore(queued_);
  JIF_DestroyMutex(mutex_);
}

void EventQueue::get(Event& out, bool wait) {
  JIF_EnterMutex(mutex_);
  if (!wait && count_ == 0) {
    JIF_ExitMutex(mutex_);
    out.kind = 0;
    out.subKind = 0;
    out.data[0] = 0;
    return;
  }
  JIF_ExitMutex(mutex_);
  // Waits with the mutex released; holding it would keep post() from ever adding the event waited
  // for.
  JIF_RequestSemaphore(queued_);
  JIF_EnterMutex(mutex_);
  out = slots_[readIndex_];
  readIndex_ = (readIndex_ + 1) % kCapacity;
  --count_;
  JIF_ExitMutex(mutex_);
}

void EventQueue::post(const Event& event) {
  JIF_EnterMutex(mutex_);
  if (count_ == kCapacity) {
    JIF_ExitMutex(mutex_);
    return;
  }
  if (mergesWithLast(event)) {
    // Overwrites the newest slot, the one before writeIndex_, wrapping from 0 to kCapacity - 1. No
    // slot is added, so neither the count nor the semaphore moves.
    slots_[(writeIndex_ + kCapacity - 1) % kCapacity] = event;
    JIF_ExitMutex(mutex_);
    return;
  }
  slots_[writeIndex_] = event;
  writeIndex_ = (writeIndex_ + 1) % kCapacity;
  ++count_;
  JIF_ExitMutex(mutex_);
  JIF_ReleaseSemaphore(queued_, 1);
}

uint32_t EventQueue::newEventKind() { return nextEventKind.fetch_add(1, std::memory_order_relaxed); }

bool EventQueue::mergesWithLast(const Event& event) const {
  return count_ > 0 && isWindowChange(event) && isWindowChange(slots_[(writeIndex_ + kCapacity - 1) % kCapacity]);
}

}  // namespace Draw
