// Cooperative tasks: scheduling order, sleeps, events, task-local storage, poll callbacks, the end of a task,
// and zero-based time.
#include "jsys/coop.h"

#include <errno.h>
#include <fenv.h>
#include <gtest/gtest.h>
#include <stdint.h>
#include <sys/mman.h>
#include <unistd.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "jsys/report.h"

namespace {

// Ticks are nanoseconds, so this is 0.001 s times the 1,000,000,000 ticks per second that the
// ZeroBasedTime test expects.
constexpr uint64_t kOneMillisecond = 1000000;

// The pointer must be the std::function that spawn passed, since the cast back from void* is not
// checked.
int runBody(void* body) {
  (*static_cast<std::function<void()>*>(body))();
  return 0;
}

// Starts a task that runs the body, which must outlive it.
int spawn(std::function<void()>& body) {
  int id = -1;
  // The task gets the address of the caller's function object, and creating it does not switch:
  // the body first runs at a later scheduling point, such as a yield or a wait.
  EXPECT_EQ(JIF_CreateTaskCoop(&runBody, &body, &id), 0);
  return id;
}

// Lets the tasks run to their end, whether or not they ended already (the wait then answers -1).
void finish(const std::vector<int>& ids) {
  for (int id : ids) {
    JIF_WaitTaskCoop(id);
    // Priority -1 marks an id without a live task, so this holds whether the task ended in this
    // wait or before it.
    EXPECT_EQ(JIF_TaskPriority(id), -1);
  }
}

uint64_t ticks() { return JIF_ZeroBasedTimeUInt64(); }

// True when the page holding the address is mapped in the process.
bool mapped(const void* address) {
  // mincore wants a page-aligned address, so the low bits are masked off: with 4096-byte pages,
  // 0x12345 becomes 0x12000. The mask needs a page size that is a power of two.
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  unsigned char residency = 0;
  const int result = mincore(reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(address) & ~(page - 1)),
                             page, &residency);
  EXPECT_TRUE(result == 0 || errno == ENOMEM) << errno;
  // The residency byte is not used: a page that is mapped but not in memory still counts. An
  // unmapped page makes mincore fail with ENOMEM, and another error fails the test.
  return result == 0;
}

class CoopTest : public ::testing::Test {
protected:
  // The test's own thread becomes the host, which is task 0. Events, keys and callbacks are not
  // reset here, so a test that leaves some behind can disturb the next one.
  void SetUp() override { JIF_HostTasksCoop(nullptr); }
};

// Scheduling order.

TEST_F(CoopTest, TasksOfOnePriorityTakeTurnsNewestFirst) {
  std::string trace;
  bool stop = false;
  std::vector<std::function<void()>> bodies;
  for (char name : {'A', 'B', 'C'}) {
    // The name is captured by value because the loop variable is gone when the task runs; the
    // trace and the flag are shared by reference.
    bodies.push_back([&, name] {
      while (!stop) {
        trace += name;
        JIF_YieldCoop();
      }
    });
  }
  std::vector<int> ids;
  // Spawning waits until the vector is complete, because another push_back could move the
  // functions whose addresses the tasks hold.
  for (auto& body : bodies) ids.push_back(spawn(body));
  // Each round adds H and yields; C, B and A then add a letter and yield in turn, giving HCBA,
  // three times over.
  for (int round = 0; round < 3; ++round) {
    trace += 'H';
    JIF_YieldCoop();
  }
  // Each task sees the flag when its yield returns and leaves its loop without adding a letter.
  stop = true;
  finish(ids);
  EXPECT_EQ(trace, "HCBAHCBAHCBA");
}

TEST_F(CoopTest, TaskIdsAndPriorities) {
  EXPECT_EQ(JIF_CurrentTaskIdCoop(), 0);
  EXPECT_EQ(JIF_TaskPriority(0), 3);
  int seen = -1;
  std::function<void()> body = [&] { seen = JIF_CurrentTaskIdCoop(); };
  const int id = spawn(body);
  EXPECT_GT(id, 0);
  EXPECT_EQ(JIF_TaskPriority(id), 3);
  // 5 and -1 lie just outside the range of priorities, 0 to 4. A refused call leaves the task at
  // 3.
  for (int invalid : {5, -1}) EXPECT_EQ(JIF_SetTaskPriority(id, invalid), -1);
  for (int invalid : {-1, 100000}) {
    EXPECT_EQ(JIF_TaskPriority(invalid), -1);
    EXPECT_EQ(JIF_SetTaskPriority(invalid, 3), -1);
    // An id outside the table reads as not suspended, the same answer as for a running task, so
    // this call alone does not tell whether an id is valid.
    EXPECT_EQ(JIF_TaskSuspended(invalid), 0);
    EXPECT_EQ(JIF_SetTaskSuspended(invalid, 1), -1);
    EXPECT_EQ(JIF_WaitTaskCoop(invalid), -1);
  }
  EXPECT_EQ(JIF_WaitTaskCoop(id), 0);
  EXPECT_EQ(seen, id);
  EXPECT_EQ(JIF_TaskPriority(id), -1) << "a waited task frees its slot";
  EXPECT_EQ(JIF_WaitTaskCoop(id), -1);
}

TEST_F(CoopTest, TaskGivenAHigherPriorityRunsAtOnce) {
  std::string trace;
  std::function<void()> body = [&] { trace += 'T'; };
  const int id = spawn(body);
  // The host has priority 3, so raising the task to 4 switches inside this call: the task adds T
  // and ends before the host adds H.
  EXPECT_EQ(JIF_SetTaskPriority(id, 4), 0);
  trace += 'H';
  EXPECT_EQ(trace, "TH");
  EXPECT_EQ(JIF_WaitTaskCoop(id), -1) << "it ended already";
}

// A task of priority 4 parks itself one way; the host then makes it ready and polls once.
struct WakeCase {
  const char* name;
  // Runs inside the task and returns once the task has been woken.
  std::function<void(int event)> park;
  // Runs on the host and gets both ids, of which each row uses the one it needs.
  std::function<void(int task, int event)> wake;
};

TEST_F(CoopTest, WokenHigherPriorityTaskRunsBeforeTheCaller) {
  const WakeCase cases[] = {
      {"event", [](int event) { JIF_WaitEventCoop(event); }, [](int, int event) { JIF_SetEventCoop(event); }},
      {"resume", [](int) { JIF_SetTaskSuspended(JIF_CurrentTaskIdCoop(), 1); },
       [](int task, int) { JIF_SetTaskSuspended(task, 0); }},
      // Long enough for the host to go on before the sleep ends, even on a slow machine.
      {"sleep", [](int) { JIF_SuspendFor(0.005f); },
       [](int task, int) {
         while (JIF_TaskPriority(task) != -1) JIF_PollTasks();
       }},
  };
  for (const WakeCase& row : cases) {
    SCOPED_TRACE(row.name);
    std::string trace;
    const int event = JIF_CreateEventCoop(0, 0);
    std::function<void()> body = [&] {
      row.park(event);
      trace += 'T';
    };
    std::function<void()> rival = [&] { trace += 'R'; };
    const int id = spawn(body);
    // The raise runs the task at once, up to its park, so it is already parked when the rival is
    // created.
    EXPECT_EQ(JIF_SetTaskPriority(id, 4), 0);
    const int rivalId = spawn(rival);
    trace += 'h';
    // The task at priority 4 preempts the host during this call. The expected hTRH also has the
    // rival, ready at the host's own priority, run before the call returns and H is added.
    row.wake(id, event);
    trace += 'H';
    finish({id, rivalId});
    EXPECT_EQ(trace, "hTRH") << "the woken task runs before the caller and the ready rival";
    JIF_DestroyEventCoop(event);
  }
}

TEST_F(CoopTest, PriorityZeroNeverRunsUntilRaised) {
  bool ran = false;
  std::function<void()> body = [&] { ran = true; };
  const int id = spawn(body);
  EXPECT_EQ(JIF_SetTaskPriority(id, 0), 0);
  // The host yields three times with this task as the other candidate, and priority 0 still keeps
  // it from running.
  for (int i = 0; i < 3; ++i) JIF_YieldCoop();
  EXPECT_FALSE(ran);
  EXPECT_EQ(JIF_TaskPriority(id), 0);
  EXPECT_EQ(JIF_SetTaskPriority(id, 3), 0);
  EXPECT_FALSE(ran) << "an equal priority waits for the next scheduling point";
  JIF_YieldCoop();
  EXPECT_TRUE(ran);
  finish({id});
}

TEST_F(CoopTest, TaskSuspendsItselfUntilResumed) {
  std::string trace;
  std::function<void()> body = [&] {
    trace += 'a';
    // The switch happens inside this call, which returns 0 only after the host has resumed the
    // task; that is why b is missing until then.
    EXPECT_EQ(JIF_SetTaskSuspended(JIF_CurrentTaskIdCoop(), 1), 0);
    trace += 'b';
  };
  const int id = spawn(body);
  JIF_YieldCoop();
  EXPECT_EQ(trace, "a");
  EXPECT_EQ(JIF_TaskSuspended(id), 1);
  JIF_YieldCoop();
  EXPECT_EQ(trace, "a");
  // Resuming a task of the host's own priority only makes it ready, so b appears at the next yield
  // and not here.
  EXPECT_EQ(JIF_SetTaskSuspended(id, 0), 0);
  EXPECT_EQ(JIF_TaskSuspended(id), 0);
  EXPECT_EQ(trace, "a");
  JIF_YieldCoop();
  EXPECT_EQ(trace, "ab");
  // The id of an ended task reads 1 here, whereas an id outside the table reads 0.
  EXPECT_EQ(JIF_TaskSuspended(id), 1) << "an ended task stays suspended";
  EXPECT_EQ(JIF_SetTaskSuspended(id, 0), -1);
  EXPECT_EQ(JIF_WaitTaskCoop(id), -1) << "a task that already ended";
}

TEST_F(CoopTest, TablesGrowPastTheirFirstCapacities) {
  constexpr int kTasks = 25;
  constexpr int kEvents = 45;
  std::vector<int> events;
  // Manual reset is needed, because one set must release all 25 waiters; an automatic event would
  // let a single one pass.
  for (int i = 0; i < kEvents; ++i) events.push_back(JIF_CreateEventCoop(1, 0));
  int woken = 0;
  // All 25 functions are copies of one lambda and share its references. The tasks gather first on
  // one event, then in the sleep queue, then on the event with the highest index.
  std::vector<std::function<void()>> bodies(kTasks, [&] {
    JIF_WaitEventCoop(events.front());
    JIF_SuspendFor(0.001f);
    JIF_WaitEventCoop(events.back());
    ++woken;
  });
  std::vector<int> ids;
  for (auto& body : bodies) ids.push_back(spawn(body));
  JIF_YieldCoop();
  JIF_SetEventCoop(events.front());
  JIF_YieldCoop();
  // Tasks may still be asleep here. The event stays signalled, so those that reach it later pass
  // without waiting.
  JIF_SetEventCoop(events.back());
  finish(ids);
  EXPECT_EQ(woken, kTasks);
  for (int event : events) JIF_DestroyEventCoop(event);
}

TEST_F(CoopTest, EachTaskKeepsItsFloatingPointModes) {
  // Set before the task is created, because the task takes over the modes in force at that moment.
  fesetround(FE_UPWARD);
  int atStart = -1;
  int afterYield = -1;
  std::function<void()> body = [&] {
    atStart = fegetround();
    fesetround(FE_TOWARDZERO);
    JIF_YieldCoop();
    afterYield = fegetround();
  };
  const int id = spawn(body);
  JIF_YieldCoop();
  // Read after the task has switched its own mode to FE_TOWARDZERO and yielded, so a mode leaking
  // between tasks would show here.
  const int hostMode = fegetround();
  EXPECT_EQ(JIF_WaitTaskCoop(id), 0);
  // The mode belongs to the thread and would carry over into later tests.
  fesetround(FE_TONEAREST);
  EXPECT_EQ(atStart, FE_UPWARD) << "a new task starts with the modes of its creator";
  EXPECT_EQ(hostMode, FE_UPWARD);
  EXPECT_EQ(afterYield, FE_TOWARDZERO);
}

// Sleeps.

TEST_F(CoopTest, SleepOfZeroDoesNotSwitch) {
  bool ran = false;
  std::function<void()> body = [&] { ran = true; };
  const int id = spawn(body);
  EXPECT_EQ(JIF_SuspendFor(0.0f), 0);
  EXPECT_FALSE(ran);
  // The answer 0 confirms that the task had not ended before this wait.
  EXPECT_EQ(JIF_WaitTaskCoop(id), 0);
}

TEST_F(CoopTest, SleepLetsOthersRunAndLastsAtLeastItsTime) {
  bool ran = false;
  std::function<void()> body = [&] { ran = true; };
  const int id = spawn(body);
  const uint64_t start = ticks();
  EXPECT_EQ(JIF_SuspendFor(0.001f), 0);
  EXPECT_GE(ticks() - start, kOneMillisecond);
  EXPECT_TRUE(ran);
  finish({id});
}

TEST_F(CoopTest, SleepersWakeInTheOrderOfTheirWakeTimes) {
  std::string trace;
  std::function<void()> late = [&] {
    JIF_SuspendFor(0.02f);
    trace += 'L';
  };
  std::function<void()> early = [&] {
    JIF_SuspendFor(0.001f);
    trace += 'E';
  };
  const int lateId = spawn(late);
  // Puts the late task to sleep first, so that the order EL can come only from the wake times, 1
  // ms against 20 ms, and not from the order of falling asleep.
  JIF_YieldCoop();
  const int earlyId = spawn(early);
  EXPECT_EQ(JIF_WaitTaskCoop(earlyId), 0);
  EXPECT_EQ(JIF_WaitTaskCoop(lateId), 0);
  EXPECT_EQ(trace, "EL");
}

int countCalls(void* calls) {
  ++*static_cast<int*>(calls);
  // Zero asks the poll for no task switch.
  return 0;
}

TEST_F(CoopTest, IdleHostPollsUntilItsSleepEnds) {
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    EXPECT_EQ(JIF_SetCoopMode(mode), mode);
    int calls = 0;
    // No other task is ready during the sleep, so the count shows whether the idle host polls
    // while it waits.
    JIF_AddPollCallback(&countCalls, &calls);
    const uint64_t start = ticks();
    EXPECT_EQ(JIF_SuspendFor(0.001f), 0);
    EXPECT_GE(ticks() - start, kOneMillisecond);
    // A host thread held off the processor past the wake time finds the sleep over before its first poll.
    for (int tries = 0; calls == 0 && tries < 100; ++tries) JIF_SuspendFor(0.001f);
    EXPECT_GT(calls, 0);
    // The callback holds the address of a local of this iteration and must be gone before that
    // ends.
    JIF_RemovePollCallback(&countCalls, &calls);
  }
  JIF_SetCoopMode(0);
}

TEST_F(CoopTest, TaskTimeCountsOnlyItsOwnSlices) {
  uint64_t before = 0;
  uint64_t after = 0;
  std::function<void()> body = [&] {
    before = JIF_CurrentTaskTimeCoop();
    JIF_SetTaskSuspended(JIF_CurrentTaskIdCoop(), 1);
    after = JIF_CurrentTaskTimeCoop();
  };
  const uint64_t start = ticks();
  const int id = spawn(body);
  JIF_YieldCoop();
  JIF_SuspendFor(0.002f);
  JIF_SetTaskSuspended(id, 0);
  JIF_YieldCoop();
  const uint64_t wall = ticks() - start;
  EXPECT_GE(after, before);
  // The task is suspended during the host's sleep of 2 ms, which its own time must leave out: with
  // a wall time of 2.3 ms it may grow by 0.3 ms at most. Adding on the left avoids an unsigned
  // wrap if wall were below 2 ms.
  EXPECT_LE(after - before + 2 * kOneMillisecond, wall);
  EXPECT_EQ(JIF_WaitTaskCoop(id), -1);
}

// Events.

// Three tasks A, B and C begin waiting on one event in that order.
class CoopEventTest : public CoopTest {
protected:
  // Call this once per test: a second call would spawn the earlier bodies again and could move
  // functions that tasks still use.
  void startWaiters(int event) {
    for (char name : {'A', 'B', 'C'}) {
      bodies_.push_back([this, event, name] {
        JIF_WaitEventCoop(event);
        trace_ += name;
      });
    }
    for (auto& body : bodies_) {
      ids_.push_back(spawn(body));
      // Lets this task reach its wait before the next is created. Without the yield the tasks
      // would start newest first and queue as C, B, A.
      JIF_YieldCoop();
    }
  }
  void waitAll() {
    // The answer 0 also requires that no task ended before its own wait, so the waits must follow
    // the order in which the tasks end.
    for (int id : ids_) EXPECT_EQ(JIF_WaitTaskCoop(id), 0);
  }

  std::string trace_;
  std::vector<std::function<void()>> bodies_;
  std::vector<int> ids_;
};

TEST_F(CoopEventTest, AutomaticResetWakesTheLastWaiterOnly) {
  const int event = JIF_CreateEventCoop(0, 0);
  startWaiters(event);
  for (int waiter = 2; waiter >= 0; --waiter) {
    JIF_SetEventCoop(event);
    EXPECT_EQ(JIF_WaitTaskCoop(ids_[waiter]), 0);
    // The trace grows from the last waiter back: waiter 2 gives C, waiter 1 gives CB and waiter 0
    // gives CBA.
    EXPECT_EQ(trace_, std::string("CBA").substr(0, 3 - waiter));
  }
  EXPECT_EQ(JIF_WaitEventTimedCoop(event, 0.0), 0) << "each waiter cleared the event it passed";
  JIF_DestroyEventCoop(event);
}

TEST_F(CoopEventTest, ManualResetWakesAllInTheOrderTheyBeganWaiting) {
  const int event = JIF_CreateEventCoop(1, 0);
  startWaiters(event);
  JIF_SetEventCoop(event);
  waitAll();
  EXPECT_EQ(trace_, "ABC");
  EXPECT_EQ(JIF_WaitEventTimedCoop(event, 0.0), 1) << "a manual-reset event stays signalled";
  JIF_DestroyEventCoop(event);
}

TEST_F(CoopTest, InitialSignalAndReset) {
  struct Case {
    int manualReset;
    // What a second look at the event answers: 0 when the first wait used up the signal, 1 when
    // the signal stays.
    int secondWait;
  };
  for (const Case& row : {Case{0, 0}, Case{1, 1}}) {
    SCOPED_TRACE(row.manualReset);
    const int event = JIF_CreateEventCoop(row.manualReset, 1);
    EXPECT_EQ(JIF_WaitEventTimedCoop(event, 0.0), 1);
    EXPECT_EQ(JIF_WaitEventTimedCoop(event, 0.0), row.secondWait);
    JIF_SetEventCoop(event);
    JIF_ResetEventCoop(event);
    EXPECT_EQ(JIF_WaitEventTimedCoop(event, 0.0), 0);
    JIF_SetEventCoop(event);
    // Must return at once on the signal just set, since no other task is there to set it later.
    JIF_WaitEventCoop(event);
    JIF_DestroyEventCoop(event);
  }
}

TEST_F(CoopTest, EventIdsTakeTheLowestFreeSlot) {
  const int first = JIF_CreateEventCoop(0, 0);
  const int second = JIF_CreateEventCoop(0, 0);
  EXPECT_GE(first, 1);
  EXPECT_NE(first, second);
  JIF_DestroyEventCoop(first);
  // The freed slot is taken again, so from here on this id names a new event, which still has to
  // be destroyed.
  EXPECT_EQ(JIF_CreateEventCoop(0, 0), first);
  JIF_DestroyEventCoop(first);
  JIF_DestroyEventCoop(second);
}

TEST_F(CoopTest, InvalidEventIdsAreIgnored) {
  for (int invalid : {0, -3, 100000}) {
    JIF_SetEventCoop(invalid);
    JIF_ResetEventCoop(invalid);
    JIF_WaitEventCoop(invalid);
    // The time-out is positive, but an invalid id answers 0 just as a time-out does.
    EXPECT_EQ(JIF_WaitEventTimedCoop(invalid, 1.0), 0);
    JIF_DestroyEventCoop(invalid);
  }
}

TEST_F(CoopTest, TimedWaitEndsAtItsTimeOut) {
  const int event = JIF_CreateEventCoop(0, 0);
  const uint64_t start = ticks();
  EXPECT_EQ(JIF_WaitEventTimedCoop(event, 0.001), 0);
  EXPECT_GE(ticks() - start, kOneMillisecond);
  // A negative time-out counts as already over, unlike a negative sleep, which is a contract
  // failure.
  EXPECT_EQ(JIF_WaitEventTimedCoop(event, -1.0), 0);
  JIF_DestroyEventCoop(event);
}

TEST_F(CoopTest, TimedWaitEndsWhenSignalled) {
  const int event = JIF_CreateEventCoop(0, 0);
  std::function<void()> body = [&] {
    JIF_SetEventCoop(event);
    // Keeps the task alive after the signal, so that the host's later wait for it answers 0 and
    // not -1.
    JIF_YieldCoop();
  };
  const int id = spawn(body);
  // The wait lets the task run and set the event. The long time-out makes sure that a 1 comes from
  // the signal.
  EXPECT_EQ(JIF_WaitEventTimedCoop(event, 600.0), 1);
  EXPECT_EQ(JIF_WaitTaskCoop(id), 0);
  EXPECT_EQ(JIF_WaitEventTimedCoop(event, 0.0), 0) << "the waiter cleared the event";
  // The signalled wait left the sleep queue: sleeping again wakes at its own time.
  EXPECT_EQ(JIF_SuspendFor(0.001f), 0);
  JIF_DestroyEventCoop(event);
}

// Task-local storage.

TEST_F(CoopTest, LocalKeysAreTheLowestFree) {
  // Expects keys 0 to 31 in order, which holds only if earlier tests have freed theirs. The key
  // after the 32nd is refused with -1.
  for (int key = 0; key < 32; ++key) EXPECT_EQ(JIF_AllocateTLSCoop(), key);
  EXPECT_EQ(JIF_AllocateTLSCoop(), -1);
  JIF_FreeTLSCoop(1);
  EXPECT_EQ(JIF_AllocateTLSCoop(), 1);
  for (int key = 0; key < 32; ++key) JIF_FreeTLSCoop(key);
}

TEST_F(CoopTest, EachTaskHoldsItsOwnLocalValues) {
  const int key = JIF_AllocateTLSCoop();
  int hostValue = 0;
  int taskValue = 0;
  EXPECT_EQ(JIF_SetTLSCoop(key, &hostValue), &hostValue);
  // Starts out non-null, so that the null expected later must have come from the task's own read.
  void* seenAtStart = &hostValue;
  void* seenAfterYield = nullptr;
  std::function<void()> body = [&] {
    seenAtStart = JIF_GetTLSCoop(key);
    JIF_SetTLSCoop(key, &taskValue);
    JIF_YieldCoop();
    seenAfterYield = JIF_GetTLSCoop(key);
  };
  const int id = spawn(body);
  JIF_YieldCoop();
  EXPECT_EQ(JIF_GetTLSCoop(key), &hostValue);
  EXPECT_EQ(JIF_WaitTaskCoop(id), 0);
  EXPECT_EQ(seenAtStart, nullptr);
  EXPECT_EQ(seenAfterYield, &taskValue);
  JIF_FreeTLSCoop(key);
  EXPECT_EQ(JIF_GetTLSCoop(key), &hostValue) << "freeing a key keeps the values";
  // Freeing the key kept the value, which would otherwise go on pointing at a local of this test.
  JIF_SetTLSCoop(key, nullptr);
}

TEST_F(CoopTest, LocalKeysOutOfRangeAreContractFailures) {
  // The cast turns -1 into 4294967295, so one comparison refuses both negative and too large keys.
  // The patterns pin the line number in the message too.
  EXPECT_DEATH(JIF_FreeTLSCoop(32), "\\(unsigned int\\) key < 32.*line 538");
  EXPECT_DEATH(JIF_GetTLSCoop(-1), "\\(unsigned int\\) key < 32.*line 551");
  EXPECT_DEATH(JIF_SetTLSCoop(40, nullptr), "\\(unsigned int\\) key < 32.*line 559");
}

// Poll callbacks.

struct Recorder {
  std::string* trace;
  char name;
  // Handed back to the poll; a non-zero value asks it to switch tasks.
  int result;
};

int record(void* data) {
  Recorder& recorder = *static_cast<Recorder*>(data);
  *recorder.trace += recorder.name;
  return recorder.result;
}

TEST_F(CoopTest, PollCallbacksRunInOrderAndRemovalKeepsIt) {
  std::string trace;
  Recorder recorders[] = {{&trace, '1', 0}, {&trace, '2', 0}, {&trace, '3', 0}};
  for (Recorder& recorder : recorders) JIF_AddPollCallback(&record, &recorder);
  EXPECT_EQ(JIF_PollTasks(), 0);
  // The three entries share one function, so the data pointer decides which is removed. The polls
  // then add 123 and 13.
  JIF_RemovePollCallback(&record, &recorders[1]);
  JIF_PollTasks();
  EXPECT_EQ(trace, "12313");
  JIF_RemovePollCallback(&record, &recorders[0]);
  JIF_RemovePollCallback(&record, &recorders[2]);
  JIF_PollTasks();
  EXPECT_EQ(trace, "12313");
}

TEST_F(CoopTest, PollSwitchesOnlyWhenACallbackAsks) {
  for (int result : {0, 1}) {
    SCOPED_TRACE(result);
    std::string trace;
    Recorder recorder{&trace, 'p', result};
    std::function<void()> body = [&] { trace += 'T'; };
    const int id = spawn(body);
    JIF_AddPollCallback(&record, &recorder);
    JIF_PollTasks();
    JIF_RemovePollCallback(&record, &recorder);
    EXPECT_EQ(trace, result ? "pT" : "p");
    // With result 1 the task already ran and ended inside the poll, so the wait answers -1; with 0
    // the wait itself runs it.
    EXPECT_EQ(JIF_WaitTaskCoop(id), result ? -1 : 0);
  }
}

struct Reentrant {
  int calls;
  std::string* trace;
};

int yieldInside(void* data) {
  Reentrant& reentrant = *static_cast<Reentrant*>(data);
  ++reentrant.calls;
  // Inside a callback this yield acts as a poll that skips the callback already running.
  JIF_YieldCoop();
  JIF_PollTasks();
  *reentrant.trace += 'y';
  return 0;
}

TEST_F(CoopTest, CallbackIsNotReenteredAndItsYieldOnlyPolls) {
  std::string trace;
  Reentrant reentrant{0, &trace};
  Recorder other{&trace, 'o', 0};
  std::function<void()> body = [&] { trace += 'T'; };
  const int id = spawn(body);
  // Registered first, so it runs before the recorder: its inner yield and inner poll give oo, it
  // adds y itself, and the outer poll ends with o.
  JIF_AddPollCallback(&yieldInside, &reentrant);
  JIF_AddPollCallback(&record, &other);
  JIF_PollTasks();
  JIF_RemovePollCallback(&yieldInside, &reentrant);
  JIF_RemovePollCallback(&record, &other);
  EXPECT_EQ(reentrant.calls, 1);
  EXPECT_EQ(trace, "ooyo") << "the inner yield and poll ran only the other callback and switched to no task";
  EXPECT_EQ(JIF_WaitTaskCoop(id), 0);
}

TEST_F(CoopTest, SixthPollCallbackEndsTheProcess) {
  int calls = 0;
  // The statement runs in a child process, so the parent's table is still empty and takes five
  // entries below.
  EXPECT_DEATH(
      {
        for (int i = 0; i < 6; ++i) JIF_AddPollCallback(&countCalls, &calls);
      },
      "");
  for (int i = 0; i < 5; ++i) JIF_AddPollCallback(&countCalls, &calls);
  JIF_PollTasks();
  EXPECT_EQ(calls, 5);
  // The same pair was added five times and counted five times in one poll, so it is removed five
  // times as well.
  for (int i = 0; i < 5; ++i) JIF_RemovePollCallback(&countCalls, &calls);
}

// The end of a task.

TEST_F(CoopTest, EndedTaskGivesBackItsStack) {
  for (bool waited : {false, true}) {
    SCOPED_TRACE(waited);
    const void* stack = nullptr;
    bool mappedWhileRunning = false;
    std::function<void()> body = [&] {
      const int local = 0;
      // The address of a local lies in the task's stack. After the end it serves only to look up
      // the page and is never read through.
      stack = &local;
      mappedWhileRunning = mapped(stack);
    };
    const int id = spawn(body);
    if (waited) {
      EXPECT_EQ(JIF_WaitTaskCoop(id), 0);
    } else {
      while (JIF_TaskPriority(id) != -1) JIF_YieldCoop();
      EXPECT_EQ(JIF_WaitTaskCoop(id), -1);
    }
    EXPECT_TRUE(mappedWhileRunning);
    EXPECT_FALSE(mapped(stack));
  }
}

TEST_F(CoopTest, ExceptionLeavingATaskEndsTheProcess) {
  struct Case {
    std::function<void()> body;
    const char* message;
  };
  Case cases[] = {
      {[] { throw std::runtime_error("disk on fire"); }, "ended by an exception: disk on fire"},
      {[] { throw 42; }, "ended by an exception: an exception of unknown type"},
  };
  for (Case& row : cases) {
    // The throw happens at the yield, when the task first runs. It does not reach the host as an
    // exception but ends the process with the message; the int has no what() text, hence the fixed
    // wording.
    EXPECT_DEATH(
        {
          spawn(row.body);
          JIF_YieldCoop();
        },
        row.message);
  }
}

TEST_F(CoopTest, ContractFailuresOfSleepsAndEvents) {
  EXPECT_DEATH(JIF_SuspendFor(-1.0f), "time >= 0.0f.*line 263");
  // The yield lets the task begin its wait, so the event has a waiter when it is destroyed, and
  // that breaks the contract.
  EXPECT_DEATH(
      {
        const int event = JIF_CreateEventCoop(0, 0);
        std::function<void()> body = [&] { JIF_WaitEventCoop(event); };
        spawn(body);
        JIF_YieldCoop();
        JIF_DestroyEventCoop(event);
      },
      "e->queue_ == 0.*line 643");
}

// Other threads.

std::vector<std::string> reports;
// The hook takes no data pointer, so the reports go to a global. It has no lock: the tests read it
// after the thread has been joined.
void recordReport(const char* text) { reports.emplace_back(text); }

// Runs the body on a new thread while the reports of jsys are recorded.
void onOtherThread(const std::function<void()>& body) {
  reports.clear();
  const JIF_ReportHook previous = JIF_SetReportHook(recordReport);
  // Joining before the old hook is restored keeps the reports of the whole body within the
  // recording.
  std::thread(body).join();
  JIF_SetReportHook(previous);
}

TEST_F(CoopTest, CallsFromAnotherThreadFailWithOneReportAndChangeNothing) {
  const int event = JIF_CreateEventCoop(0, 0);
  std::vector<int> results(7);
  int createdId = -7;
  onOtherThread([&] {
    // The out parameter must keep its -7, which shows that a refused call does not write an id.
    results[0] = JIF_CreateTaskCoop(&runBody, nullptr, &createdId);
    results[1] = JIF_SetTaskPriority(0, 1);
    results[2] = JIF_CreateEventCoop(1, 1);
    results[3] = JIF_WaitEventTimedCoop(event, 1.0);
    results[4] = JIF_PollTasks();
    results[5] = JIF_HostTasksCoop(nullptr);
    results[6] = JIF_OnHostThreadCoop("a host-only caller");
    // This call and the yield return nothing, so their reports, at index 7 and 8, are the evidence
    // that they were refused.
    JIF_SetEventCoop(event);
    JIF_YieldCoop();
  });
  EXPECT_EQ(results, (std::vector<int>{-1, -1, -1, 0, -1, -1, 0}));
  // An assertion that stops the test, because the lines below index into the vector.
  ASSERT_EQ(reports.size(), 9u);
  EXPECT_NE(reports[0].find("JIF_CreateTaskCoop"), std::string::npos) << reports[0];
  EXPECT_NE(reports[6].find("a host-only caller"), std::string::npos) << reports[6];
  EXPECT_NE(reports[8].find("JIF_YieldCoop"), std::string::npos) << reports[8];
  EXPECT_EQ(JIF_OnHostThreadCoop("a host-only caller"), 1);
  EXPECT_EQ(createdId, -7);
  EXPECT_EQ(JIF_TaskPriority(0), 3) << "the host task's priority is unchanged";
  EXPECT_EQ(JIF_WaitEventTimedCoop(event, 0.0), 0) << "the event was not set";
  JIF_DestroyEventCoop(event);
}

TEST_F(CoopTest, AnotherThreadHasNoTaskIdAndLocalValuesOfItsOwn) {
  const int key = JIF_AllocateTLSCoop();
  int hostValue = 0;
  int threadValue = 0;
  JIF_SetTLSCoop(key, &hostValue);
  // Starts as the host's id, so that the -1 must come from the call on the other thread.
  int idThere = 0;
  void* seenThere = &hostValue;
  void* keptThere = nullptr;
  onOtherThread([&] {
    idThere = JIF_CurrentTaskIdCoop();
    seenThere = JIF_GetTLSCoop(key);
    JIF_SetTLSCoop(key, &threadValue);
    keptThere = JIF_GetTLSCoop(key);
  });
  EXPECT_EQ(idThere, -1);
  EXPECT_EQ(seenThere, nullptr);
  EXPECT_EQ(keptThere, &threadValue);
  EXPECT_EQ(JIF_GetTLSCoop(key), &hostValue);
  // Unlike the scheduling calls, asking for the task id and using local values on another thread
  // is allowed and reports nothing.
  EXPECT_TRUE(reports.empty());
  JIF_SetTLSCoop(key, nullptr);
  JIF_FreeTLSCoop(key);
}

// Zero-based time.

TEST(ZeroBasedTime, CountsNanosecondsMonotonically) {
  EXPECT_EQ(JIF_ZeroBasedTimeFrequency(), 1000000000u);
  const uint64_t first = JIF_ZeroBasedTimeUInt64();
  const double seconds = JIF_ZeroBasedTime();
  const uint64_t last = JIF_ZeroBasedTimeUInt64();
  EXPECT_LE(first, last);
  const double frequency = static_cast<double>(JIF_ZeroBasedTimeFrequency());
  // The seconds were read between the two tick counts, so once converted they must lie between
  // them too.
  EXPECT_LE(static_cast<double>(first) / frequency, seconds);
  EXPECT_GE(static_cast<double>(last) / frequency, seconds);
}

TEST(ZeroBasedTime, OtherThreadsShareTheZero) {
  const uint64_t before = JIF_ZeroBasedTimeUInt64();
  uint64_t inThread = 0;
  // The join ends the thread before its reading is compared. A zero of the thread's own, set at
  // its start, could give a reading below the one taken before.
  std::thread([&] { inThread = JIF_ZeroBasedTimeUInt64(); }).join();
  EXPECT_LE(before, inThread);
  EXPECT_LE(inThread, JIF_ZeroBasedTimeUInt64());
}

}  // namespace
