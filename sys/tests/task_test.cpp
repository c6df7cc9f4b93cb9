// Thread tasks: ids, priorities, pinning, waiting, and the threads a forked child knows.
#include "jsys/task.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

#include "jsys/sync.h"

namespace {

// What a thread task sees of itself.
struct Observation {
  // No test expects -1 as a task's id, so a thread that never ran shows up as a mismatch.
  JIF_TaskId id = -1;
  int nice = 0;
  int policy = -1;
  cpu_set_t processors;
};

// Runs on the new thread and writes straight into the creator's Observation, which must therefore
// outlive the thread's run.
int observe(void* argument) {
  Observation& observation = *static_cast<Observation*>(argument);
  observation.id = JIF_CurrentTaskId();
  // Linux keeps a nice value for each thread, so the thread id reads this thread's value and not
  // the main thread's.
  observation.nice = getpriority(PRIO_PROCESS, gettid());
  observation.policy = sched_getscheduler(0);
  sched_getaffinity(0, sizeof observation.processors, &observation.processors);
  return 0;
}

// The thread fills a local of this function, so the wait must succeed before the copy is returned.
// The checks are EXPECT because ASSERT cannot be used in a function that returns a value.
Observation runObserved(int processor, int priority) {
  Observation observation;
  JIF_TaskId task = 0;
  EXPECT_EQ(JIF_CreateTask(observe, &observation, &task, processor, priority), 0);
  EXPECT_NE(JIF_WaitTask(task), 0);
  EXPECT_EQ(observation.id, task);
  return observation;
}

int ownNice() { return getpriority(PRIO_PROCESS, gettid()); }

// Tries the change on a throwaway thread: the raised nice value ends with it, and the calling
// thread, whose value is the base for the expectations, stays as it was.
bool mayRaiseNice() {
  bool raised = false;
  std::thread probe([&] { raised = setpriority(PRIO_PROCESS, gettid(), ownNice() - 1) == 0; });
  probe.join();
  return raised;
}

struct PriorityCase {
  int priority;
  int niceOffset;
};

// Offsets count from the calling thread's nice value, held to Linux's range of -20 to 19: with a
// base of 12, an offset of 10 expects 19, not 22.
void expectNiceOffsets(std::initializer_list<PriorityCase> cases) {
  const int base = ownNice();
  for (const PriorityCase& row : cases) {
    SCOPED_TRACE(row.priority);
    const Observation observation = runObserved(-1, row.priority);
    EXPECT_EQ(observation.policy, SCHED_OTHER);
    EXPECT_EQ(observation.nice, std::clamp(base + row.niceOffset, -20, 19));
  }
}

TEST(TaskPriority, NormalLowersAndIdle) {
  // The step down stops at 10: -2, -5 and -11 all give the same offset. The -10 between them is
  // checked apart, since it selects another policy and the helper insists on SCHED_OTHER.
  expectNiceOffsets({{0, 0}, {-1, 5}, {-2, 10}, {-5, 10}, {-11, 10}});
  EXPECT_EQ(runObserved(-1, -10).policy, SCHED_IDLE);
}

TEST(TaskPriority, Raises) {
  if (!mayRaiseNice()) GTEST_SKIP() << "raising a thread's priority is not permitted here";
  expectNiceOffsets({{1, -5}, {2, -10}, {7, -10}});
}

TEST(TaskPinning, AnyChoiceButMinusOnePinsToTheFirstProcessor) {
  cpu_set_t own;
  sched_getaffinity(0, sizeof own, &own);
  if (!CPU_ISSET(0, &own)) GTEST_SKIP() << "the first processor is not available to this process";
  // 3 is no processor number here: it must pin to processor 0 just as 0 does.
  for (const int processor : {0, 3}) {
    SCOPED_TRACE(processor);
    const Observation observation = runObserved(processor, 0);
    EXPECT_EQ(CPU_COUNT(&observation.processors), 1);
    EXPECT_TRUE(CPU_ISSET(0, &observation.processors));
  }
  // With -1 the thread keeps the mask of the thread that created it.
  const Observation unpinned = runObserved(-1, 0);
  EXPECT_TRUE(CPU_EQUAL(&unpinned.processors, &own));
}

TEST(TaskId, ZeroOutsideThreadTasks) {
  EXPECT_EQ(JIF_CurrentTaskId(), 0);
  JIF_TaskId inOtherThread = -1;
  std::thread other([&] { inOtherThread = JIF_CurrentTaskId(); });
  other.join();
  EXPECT_EQ(inOtherThread, 0);
}

// The first task has ended and been waited for before the second starts, yet its id must not come
// straight back.
TEST(TaskId, EachThreadTaskSeesItsOwnPositiveId) {
  const Observation first = runObserved(-1, 0);
  const Observation second = runObserved(-1, 0);
  EXPECT_GT(first.id, 0);
  EXPECT_GT(second.id, 0);
  EXPECT_NE(first.id, second.id);
}

struct Signalling {
  JIF_Event* release;
  JIF_Event* done;
  JIF_TaskId idAfterRelease;
};

// Stores the id before setting `done`, so whoever waits for `done` can then read it without a
// race.
int waitForReleaseThenSignal(void* argument) {
  Signalling& signalling = *static_cast<Signalling*>(argument);
  JIF_WaitEvent(signalling.release);
  signalling.idAfterRelease = JIF_CurrentTaskId();
  JIF_SetEvent(signalling.done);
  return 0;
}

int releaseOneUnit(void* semaphore) { return JIF_ReleaseSemaphore(static_cast<JIF_Semaphore*>(semaphore), 1); }

// More threads than the ids that can wait at once: a thread nobody can wait for keeps no id waiting.
TEST(TaskCreate, RunsManyWithoutAnOutId) {
  constexpr int kTasks = 2000;
  JIF_Semaphore* finished = JIF_CreateSemaphore(kTasks);
  // Without an id nobody can wait for these threads, so the semaphore is the test's only link to
  // them.
  for (int i = 0; i < kTasks; ++i) ASSERT_EQ(JIF_CreateTask(releaseOneUnit, finished, nullptr, -1, 0), 0);
  for (int i = 0; i < kTasks; ++i) EXPECT_EQ(JIF_RequestSemaphore(finished), 0);
  JIF_DestroySemaphore(finished);
}

// Each run is waited for before the next starts. If a wait did not give its id back, 2000 runs
// would use up the ids.
TEST(TaskWait, WaitedIdsCanBeReused) {
  for (int i = 0; i < 2000; ++i) runObserved(-1, 0);
}

TEST(TaskWait, GivesUpTheIdOfAnEndedThread) {
  Observation observation;
  JIF_TaskId task = 0;
  ASSERT_EQ(JIF_CreateTask(observe, &observation, &task, -1, 0), 0);
  EXPECT_NE(JIF_WaitTask(task), 0);
  // The first wait used up the id, so a second one gets 0, the same answer as for 0, which is no
  // task's id.
  EXPECT_EQ(JIF_WaitTask(task), 0);
  EXPECT_EQ(JIF_WaitTask(0), 0);
}

// Waits out the whole time-out of JIF_WaitTask once.
TEST(TaskWait, TimesOutAndLeavesTheThreadRunning) {
  Signalling signalling{JIF_CreateEvent(1, 0), JIF_CreateEvent(1, 0), 0};
  JIF_TaskId task = 0;
  ASSERT_EQ(JIF_CreateTask(waitForReleaseThenSignal, &signalling, &task, -1, 0), 0);
  EXPECT_EQ(JIF_WaitTask(task), 0);
  // The time-out gave up the id as well, so this wait fails without waiting again.
  EXPECT_EQ(JIF_WaitTask(task), 0);
  JIF_SetEvent(signalling.release);
  // The thread can no longer be waited for by id, so `done` is what shows that it has stored its
  // id, which must still be the one it started with.
  EXPECT_EQ(JIF_WaitEvent(signalling.done), 0);
  EXPECT_EQ(signalling.idAfterRelease, task);
  JIF_DestroyEvent(signalling.done);
  JIF_DestroyEvent(signalling.release);
}

// What a forked child checks: its exit code is 1 when it could wait for the parent's thread, 2 when it could
// not start and wait for a thread of its own, else 0.
int childWaits(JIF_TaskId parentsThread) {
  if (JIF_WaitTask(parentsThread) != 0) return 1;
  Observation observation;
  JIF_TaskId own = 0;
  // The wait is reached only when the creation succeeded, so `own` then holds a real id.
  if (JIF_CreateTask(observe, &observation, &own, -1, 0) != 0 || JIF_WaitTask(own) == 0) return 2;
  return observation.id == own ? 0 : 2;
}

struct Parked {
  JIF_Event* waiting;
  Signalling signalling;
};

// Tells that it waits, so that the parent forks while the thread holds no lock the child needs.
int parkThenWait(void* argument) {
  Parked& parked = *static_cast<Parked*>(argument);
  JIF_SetEvent(parked.waiting);
  return waitForReleaseThenSignal(&parked.signalling);
}

// The parent's threads do not exist in a forked child: their ids are unknown there, and only there.
TEST(TaskWait, AForkedChildKnowsOnlyItsOwnThreads) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the thread sanitizer ends a forked child of a threaded process when it starts a thread";
#endif
  Parked parked{JIF_CreateEvent(1, 0), {JIF_CreateEvent(1, 0), JIF_CreateEvent(1, 0), 0}};
  JIF_TaskId task = 0;
  ASSERT_EQ(JIF_CreateTask(parkThenWait, &parked, &task, -1, 0), 0);
  EXPECT_EQ(JIF_WaitEvent(parked.waiting), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // _exit keeps the child from running the parent's exit handlers and the rest of the test
  // program, or flushing output buffered before the fork.
  if (child == 0) _exit(childWaits(task));
  int status = 0;
  EXPECT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  // The thread stays parked until the child has been reaped, so it was alive in the parent
  // throughout the child's checks. The wait that follows shows that the fork cost the parent
  // nothing.
  JIF_SetEvent(parked.signalling.release);
  EXPECT_NE(JIF_WaitTask(task), 0);
  EXPECT_EQ(parked.signalling.idAfterRelease, task);
  for (JIF_Event* event : {parked.waiting, parked.signalling.release, parked.signalling.done}) JIF_DestroyEvent(event);
}

TEST(ProcessorCount, StoresTheOnlineProcessors) {
  int count = 0;
  EXPECT_EQ(JIF_ProcessorCount(&count), 0);
  EXPECT_EQ(count, sysconf(_SC_NPROCESSORS_ONLN));
}

}  // namespace
