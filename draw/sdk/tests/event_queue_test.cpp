/*
 * Posts numbered events to a bounded queue and takes them back to check order, dropping, merging
 * and waiting. The number in data[0] identifies an event, and a kind of 0 from a get that does not
 * wait means the queue was empty. Most tests end with such a get to prove nothing is left over.
 * The threaded tests use the sub-kind as the number of the posting thread, so that order can be
 * checked per thread.
 */
#include "jdraw/event_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using Draw::Event;
using Draw::EventQueue;

Event event(uint32_t kind, uint32_t subKind, uint32_t value = 0) { return Event{kind, subKind, {value, 0, 0, 0, 0}}; }

// The event starts out filled with 0xEE, so a kind of 0 in the result was written by the queue and
// is not left over from here.
Event take(EventQueue& queue, bool wait = false) {
  Event out = event(0xEE, 0xEE, 0xEE);
  queue.get(out, wait);
  return out;
}

TEST(EventQueueTest, AFullQueueDropsTheNewEventAndKeepsTheFirst256InOrder) {
  Utils::Ref<EventQueue> queue(new EventQueue);
  // The loop includes kCapacity itself and so posts one event too many. The event numbered
  // kCapacity is the one that must be missing.
  for (uint32_t i = 0; i <= EventQueue::kCapacity; ++i) queue->post(event(1, 2, i));
  for (uint32_t i = 0; i < EventQueue::kCapacity; ++i) {
    const Event out = take(*queue);
    ASSERT_EQ(out.kind, 1u);
    ASSERT_EQ(out.data[0], i);
  }
  EXPECT_EQ(take(*queue).kind, 0u);
}

// A merge replaces the newest queued event, and needs both that event and the new one to be window
// changes. In the second case 3 overwrites 2 in place, while 5 follows 4, an event of another
// kind, and is appended, giving 1, 3, 4, 5.
TEST(EventQueueTest, OnlyAWindowChangeAfterAQueuedWindowChangeMerges) {
  const uint32_t w = EventQueue::kWindowKind;
  const uint32_t c = EventQueue::kWindowChange;
  struct Case {
    const char* what;
    std::vector<Event> posted;
    std::vector<uint32_t> taken;  // data[0] of each event taken, in order
  };
  const Case cases[] = {
      {"two window changes", {event(w, c, 1), event(w, c, 2)}, {2}},
      {"a window change keeps the place of the one it replaces",
       {event(1, 0, 1), event(w, c, 2), event(w, c, 3), event(1, 0, 4), event(w, c, 5)},
       {1, 3, 4, 5}},
      {"other sub-kinds of the kind", {event(w, c + 1, 1), event(w, c + 1, 2), event(w, c, 3)}, {1, 2, 3}},
      {"the sub-kind under other kinds", {event(w + 1, c, 1), event(w + 1, c, 2)}, {1, 2}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    Utils::Ref<EventQueue> queue(new EventQueue);
    for (const Event& posted : test.posted) queue->post(posted);
    for (uint32_t value : test.taken) EXPECT_EQ(take(*queue).data[0], value);
    EXPECT_EQ(take(*queue).kind, 0u);
  }
}

TEST(EventQueueTest, AWindowChangeIntoAnEmptyQueueIsAppended) {
  Utils::Ref<EventQueue> queue(new EventQueue);
  const Event change = event(EventQueue::kWindowKind, EventQueue::kWindowChange, 1);
  queue->post(change);
  EXPECT_EQ(take(*queue).data[0], 1u);
  // The queue is empty again, but the last event posted was a window change. The new one must not
  // be merged into an event that has already been taken.
  queue->post(event(EventQueue::kWindowKind, EventQueue::kWindowChange, 2));
  EXPECT_EQ(take(*queue).data[0], 2u);
}

// The newest queued event is made a window change, so 999 could be merged into it. The queue being
// full takes precedence, and the last event keeps its own number.
TEST(EventQueueTest, AFullQueueDropsAWindowChangeToo) {
  Utils::Ref<EventQueue> queue(new EventQueue);
  for (uint32_t i = 0; i < EventQueue::kCapacity; ++i) {
    queue->post(event(EventQueue::kWindowKind, i == EventQueue::kCapacity - 1 ? EventQueue::kWindowChange : 0, i));
  }
  queue->post(event(EventQueue::kWindowKind, EventQueue::kWindowChange, 999));
  Event last{};
  for (uint32_t i = 0; i < EventQueue::kCapacity; ++i) last = take(*queue);
  EXPECT_EQ(last.data[0], EventQueue::kCapacity - 1);
  EXPECT_EQ(take(*queue).kind, 0u);
}

// After an empty get, data[1] to data[4] still hold what the caller had there, so they mean
// nothing unless the kind is nonzero.
TEST(EventQueueTest, ANonWaitingGetOnNothingZeroesTheFirstThreeWordsOnly) {
  Utils::Ref<EventQueue> queue(new EventQueue);
  Event out{9, 9, {9, 9, 9, 9, 9}};
  queue->get(out, false);
  EXPECT_EQ(out.kind, 0u);
  EXPECT_EQ(out.subKind, 0u);
  EXPECT_EQ(out.data[0], 0u);
  for (int i = 1; i < 5; ++i) EXPECT_EQ(out.data[i], 9u);
}

TEST(EventQueueTest, AWaitingGetTakesWhatAnotherThreadPosts) {
  Utils::Ref<EventQueue> queue(new EventQueue);
  // The post may come before or after the get starts to wait, and either order must give the same
  // result.
  std::thread poster([&queue] { queue->post(Event{7, 3, {1, 2, 3, 4, 5}}); });
  const Event out = take(*queue, true);
  poster.join();
  EXPECT_EQ(out.kind, 7u);
  EXPECT_EQ(out.subKind, 3u);
  EXPECT_EQ(out.data[4], 5u);
}

// Two threads post numbered events while this one takes them, waiting for each (so it knows how many come) or
// polling until both are done; then it drains the queue.
std::vector<std::vector<uint32_t>> postFromTwoThreads(EventQueue& queue, uint32_t perThread, bool waitForEach) {
  // The count is 2 before either thread starts, so the polling loop cannot end early. A thread
  // lowers it after its last post, so at 0 everything has been posted.
  std::atomic<int> running{2};
  auto post = [&queue, &running, perThread](uint32_t thread) {
    for (uint32_t i = 0; i < perThread; ++i) queue.post(event(1, thread, i));
    --running;
  };
  std::vector<std::vector<uint32_t>> received(2);
  auto keep = [&received](const Event& out) { received.at(out.subKind).push_back(out.data[0]); };
  std::thread first(post, 0);
  std::thread second(post, 1);
  if (waitForEach) {
    // This waits for an exact number of events, so a single dropped one would block it forever.
    // Callers must keep 2 * perThread within the queue's capacity.
    for (uint32_t n = 0; n < 2 * perThread; ++n) keep(take(queue, true));
  } else {
    while (running > 0) {
      const Event out = take(queue);
      if (out.kind != 0) keep(out);
    }
  }
  first.join();
  second.join();
  // With both threads joined nothing more can arrive, so the first empty get means the queue is
  // drained.
  for (Event out = take(queue); out.kind != 0; out = take(queue)) keep(out);
  return received;
}

// Together the threads post 240 events, which fit even if none is taken before the last post.
TEST(EventQueueTest, TwoPostingThreadsLoseNothingWhileTheQueueHasRoom) {
  Utils::Ref<EventQueue> queue(new EventQueue);
  const std::vector<std::vector<uint32_t>> received = postFromTwoThreads(*queue, 120, true);
  for (const std::vector<uint32_t>& values : received) {
    ASSERT_EQ(values.size(), 120u);
    for (uint32_t i = 0; i < values.size(); ++i) EXPECT_EQ(values[i], i);
  }
}

TEST(EventQueueTest, TwoPostingThreadsIntoAFullQueueLoseOnlyDroppedEventsAndKeepTheirOrder) {
  Utils::Ref<EventQueue> queue(new EventQueue);
  const std::vector<std::vector<uint32_t>> received = postFromTwoThreads(*queue, 2000, false);
  const size_t count = received[0].size() + received[1].size();
  // An event is dropped only while the queue is full, and those queued events are all taken later,
  // so at least kCapacity arrive. If nothing is dropped, all 4000 do.
  EXPECT_GE(count, EventQueue::kCapacity);
  EXPECT_LE(count, 4000u);
  for (const std::vector<uint32_t>& values : received) {
    // Drops leave gaps in a thread's numbers, so they are checked to rise and not to be
    // consecutive.
    for (size_t i = 1; i < values.size(); ++i) EXPECT_LT(values[i - 1], values[i]);
  }
  // The semaphore holds one unit per queued event: a post after the drain is taken at once.
  queue->post(event(2, 0, 42));
  EXPECT_EQ(take(*queue, true).data[0], 42u);
  EXPECT_EQ(take(*queue).kind, 0u);
}

TEST(EventQueueTest, NewEventKindsCountUpByOne) {
  Utils::Ref<EventQueue> queue(new EventQueue);
  // Other tests in the process may already have taken kinds, so the later values are compared with
  // this one and not with fixed numbers.
  const uint32_t first = queue->newEventKind();
  EXPECT_GE(first, 1u);
  EXPECT_EQ(queue->newEventKind(), first + 1);
  Utils::Ref<EventQueue> other(new EventQueue);
  EXPECT_EQ(other->newEventKind(), first + 2) << "one counter for the process";
}

}  // namespace
