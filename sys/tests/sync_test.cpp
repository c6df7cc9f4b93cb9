// Critical sections, mutexes, semaphores and events, single and across threads.
#include "jsys/sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Long enough to notice a thread that wrongly got through, short enough to keep the tests quick. A
// slow machine can hide such a fault but cannot make correct code fail.
constexpr double kProbeSeconds = 0.01;

// True when `event` stays unset for a short while: the thread that would set it is still blocked.
bool staysUnset(JIF_Event* event) { return JIF_WaitEventTimed(event, kProbeSeconds) == 0; }

// Two events that start unset and live as long as the object. Declare it before the threads that
// use it and join them before it goes out of scope.
struct Events {
  explicit Events(int manualReset) : first(JIF_CreateEvent(manualReset, 0)), second(JIF_CreateEvent(manualReset, 0)) {}
  ~Events() {
    JIF_DestroyEvent(first);
    JIF_DestroyEvent(second);
  }
  JIF_Event* first;
  JIF_Event* second;
};

TEST(CriticalSection, OwnerReentersAndOthersWaitUntilItLeavesFully) {
  JIF_CriticalSection* section = JIF_CreateCriticalSection();
  ASSERT_NE(section, nullptr);
  Events entered(1);
  JIF_EnterCriticalSection(section);
  JIF_EnterCriticalSection(section);
  // Two enters and one exit leave the section held, so the other thread must still wait.
  JIF_ExitCriticalSection(section);
  std::thread other([&] {
    JIF_EnterCriticalSection(section);
    JIF_SetEvent(entered.first);
    JIF_ExitCriticalSection(section);
  });
  EXPECT_TRUE(staysUnset(entered.first));
  JIF_ExitCriticalSection(section);
  other.join();
  // A wait of 0 seconds only looks: the event was set before the join, so it must be found at
  // once.
  EXPECT_EQ(JIF_WaitEventTimed(entered.first, 0), 1);
  JIF_DestroyCriticalSection(section);
}

// Unlike the critical section, the mutex knows no owner: its holder blocks on a second enter, and
// the main thread, which never entered, can release it.
TEST(Mutex, SecondEnterBySameThreadBlocksUntilAnyThreadExits) {
  JIF_Mutex* mutex = JIF_CreateMutex();
  ASSERT_NE(mutex, nullptr);
  Events entered(1);
  std::thread owner([&] {
    EXPECT_EQ(JIF_EnterMutex(mutex), 0);
    JIF_SetEvent(entered.first);
    EXPECT_EQ(JIF_EnterMutex(mutex), 0);
    JIF_SetEvent(entered.second);
  });
  EXPECT_EQ(JIF_WaitEvent(entered.first), 0);
  EXPECT_TRUE(staysUnset(entered.second));
  // Exit gives nonzero when it released the mutex, while enter gives 0 for success.
  EXPECT_NE(JIF_ExitMutex(mutex), 0);
  owner.join();
  EXPECT_EQ(JIF_WaitEventTimed(entered.second, 0), 1);
  // Releases the second enter of the finished thread; the next exit finds the mutex free and gives
  // 0.
  EXPECT_NE(JIF_ExitMutex(mutex), 0);
  EXPECT_EQ(JIF_ExitMutex(mutex), 0) << "a mutex holds one unit at most";
  JIF_DestroyMutex(mutex);
  JIF_DestroyMutex(nullptr);
}

TEST(Semaphore, ReleaseStopsAtTheMaximum) {
  JIF_Semaphore* semaphore = JIF_CreateSemaphore(2);
  ASSERT_NE(semaphore, nullptr);
  // Three units do not fit under a maximum of 2, so the result is 0, yet the semaphore is filled
  // up to 2 and both requests below succeed at once.
  EXPECT_EQ(JIF_ReleaseSemaphore(semaphore, 3), 0);
  EXPECT_EQ(JIF_RequestSemaphore(semaphore), 0);
  EXPECT_EQ(JIF_RequestSemaphore(semaphore), 0);
  // Had the first call added all three, one would be left now and these two would not fit.
  EXPECT_EQ(JIF_ReleaseSemaphore(semaphore, 2), 2) << "exactly two units went back before";
  EXPECT_EQ(JIF_ReleaseSemaphore(semaphore, 1), 0);
  EXPECT_EQ(JIF_ReleaseSemaphore(semaphore, 0), 0);
  JIF_DestroySemaphore(semaphore);
  JIF_DestroySemaphore(nullptr);
}

TEST(Semaphore, StartsEmptyAndWakesARequester) {
  JIF_Semaphore* semaphore = JIF_CreateSemaphore(1);
  ASSERT_NE(semaphore, nullptr);
  Events got(1);
  std::thread requester([&] {
    EXPECT_EQ(JIF_RequestSemaphore(semaphore), 0);
    JIF_SetEvent(got.first);
  });
  EXPECT_TRUE(staysUnset(got.first));
  // The result is the number released when all of them fit.
  EXPECT_EQ(JIF_ReleaseSemaphore(semaphore, 1), 1);
  requester.join();
  JIF_DestroySemaphore(semaphore);
}

TEST(Semaphore, NeedsAMaximumOfOneAtLeast) { EXPECT_EQ(JIF_CreateSemaphore(0), nullptr); }

// The timed wait gives 1 for a set event and 0 when time runs out, whereas the untimed one gives 0
// for success.
TEST(Event, ManualResetStaysSetUntilReset) {
  JIF_Event* event = JIF_CreateEvent(1, 1);
  EXPECT_EQ(JIF_WaitEventTimed(event, 0), 1);
  EXPECT_EQ(JIF_WaitEvent(event), 0);
  EXPECT_NE(JIF_ResetEvent(event), 0);
  EXPECT_EQ(JIF_WaitEventTimed(event, kProbeSeconds), 0);
  EXPECT_NE(JIF_SetEvent(event), 0);
  EXPECT_EQ(JIF_WaitEventTimed(event, 0), 1);
  EXPECT_NE(JIF_DestroyEvent(event), 0);
}

TEST(Event, AutomaticResetReleasesOneWait) {
  JIF_Event* event = JIF_CreateEvent(0, 1);
  EXPECT_EQ(JIF_WaitEventTimed(event, 0), 1);
  // The first wait took the signal and reset the event, so this one runs out of time.
  EXPECT_EQ(JIF_WaitEventTimed(event, kProbeSeconds), 0);
  EXPECT_NE(JIF_SetEvent(event), 0);
  EXPECT_EQ(JIF_WaitEvent(event), 0);
  EXPECT_EQ(JIF_WaitEventTimed(event, 0), 0);
  EXPECT_NE(JIF_DestroyEvent(event), 0);
}

TEST(Event, ManualResetReleasesEveryWaiter) {
  Events events(1);
  std::thread first([&] { EXPECT_EQ(JIF_WaitEvent(events.first), 0); });
  std::thread second([&] { EXPECT_EQ(JIF_WaitEvent(events.first), 0); });
  // The waiters may start before or after this; the event stays set, so either order releases
  // both.
  JIF_SetEvent(events.first);
  first.join();
  second.join();
}

TEST(Event, AutomaticResetReleasesOneWaiterPerSet) {
  Events events(0);
  std::atomic<int> woken{0};
  auto waiter = [&] {
    EXPECT_EQ(JIF_WaitEvent(events.first), 0);
    // Counted before the second event is set, so the main thread reads an up-to-date count once
    // its wait returns.
    ++woken;
    JIF_SetEvent(events.second);
  };
  std::thread first(waiter);
  std::thread second(waiter);
  JIF_SetEvent(events.first);
  // This wait also resets the second event, so that the probe after it can only see another waiter
  // getting through.
  EXPECT_EQ(JIF_WaitEvent(events.second), 0);
  EXPECT_TRUE(staysUnset(events.second));
  EXPECT_EQ(woken, 1);
  JIF_SetEvent(events.first);
  first.join();
  second.join();
  EXPECT_EQ(woken, 2);
}

TEST(EventWaitMultiple, TakesTheFirstSignalledEventOnly) {
  JIF_Event* events[] = {JIF_CreateEvent(0, 0), JIF_CreateEvent(0, 1), JIF_CreateEvent(0, 1)};
  // The 1 means that some event was signalled and is not an index: a later test gets 1 with the
  // first event set. The next two checks show that the second event was consumed and the third
  // left alone.
  EXPECT_EQ(JIF_WaitMultipleEventsTimed(3, events, 0), 1);
  EXPECT_EQ(JIF_WaitEventTimed(events[1], 0), 0);
  EXPECT_EQ(JIF_WaitEventTimed(events[2], 0), 1);
  EXPECT_EQ(JIF_WaitMultipleEventsTimed(3, events, kProbeSeconds), 0);
  for (JIF_Event* event : events) JIF_DestroyEvent(event);
}

TEST(EventWaitMultiple, ManualResetEventStaysSet) {
  JIF_Event* events[] = {JIF_CreateEvent(0, 0), JIF_CreateEvent(1, 1)};
  // Asked twice, since a manual-reset event must survive the first wait.
  EXPECT_EQ(JIF_WaitMultipleEventsTimed(2, events, 0), 1);
  EXPECT_EQ(JIF_WaitMultipleEventsTimed(2, events, 0), 1);
  JIF_WaitMultipleEvents(2, events);
  for (JIF_Event* event : events) JIF_DestroyEvent(event);
}

// Two waits meet two automatic-reset events. Whichever thread takes the first signal, the other is
// left for the second thread, so the order of waking does not matter.
TEST(EventWaitMultiple, WakesOnAnyEventSetByAnotherThread) {
  Events events(0);
  JIF_Event* both[] = {events.first, events.second};
  // The 60 seconds are only a ceiling; the wait ends as soon as an event is set.
  std::thread timed([&] { EXPECT_EQ(JIF_WaitMultipleEventsTimed(2, both, 60), 1); });
  std::thread untimed([&] { JIF_WaitMultipleEvents(2, both); });
  JIF_SetEvent(events.second);
  JIF_SetEvent(events.first);
  timed.join();
  untimed.join();
  EXPECT_EQ(JIF_WaitMultipleEventsTimed(2, both, 0), 0) << "each set released one wait";
}

TEST(EventWaitMultiple, InvalidArgumentsFail) {
  JIF_Event* events[65];
  // All events are set and stay set, so a valid call returns 1 at once and each -1 below must come
  // from the arguments.
  for (JIF_Event*& event : events) event = JIF_CreateEvent(1, 1);
  // 64 events are the most that one wait accepts.
  EXPECT_EQ(JIF_WaitMultipleEventsTimed(64, events, 0), 1);
  EXPECT_EQ(JIF_WaitMultipleEventsTimed(65, events, 0), -1);
  EXPECT_EQ(JIF_WaitMultipleEventsTimed(0, events, 0), -1);
  EXPECT_EQ(JIF_WaitMultipleEventsTimed(-1, events, 0), -1);
  EXPECT_EQ(JIF_WaitMultipleEventsTimed(1, nullptr, 0), -1);
  JIF_Event* withNull[] = {events[0], nullptr};
  // The null entry fails the whole call even though the event before it is set.
  EXPECT_EQ(JIF_WaitMultipleEventsTimed(2, withNull, 0), -1);
  // The untimed form must return on bad arguments instead of blocking, or this test would never
  // end.
  JIF_WaitMultipleEvents(0, events);
  JIF_WaitMultipleEvents(1, nullptr);
  for (JIF_Event* event : events) JIF_DestroyEvent(event);
}

}  // namespace
