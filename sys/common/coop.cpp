// The exported functions of the cooperative tasks and of zero-based time, over the process-wide scheduler.
#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <mutex>
#include <new>

#include "common/clock.h"
#include "common/coop_reads.h"
#include "common/coop_thread_manager.h"
#include "jsys/assertion.h"
#include "jsys/coop.h"
#include "jsys/report.h"
#include "posix/async_read.h"

namespace {

// Null until the first call has finished hosting. The release store that publishes it pairs with
// the acquire load in hostedScheduler().
std::atomic<CoopThreadManagerImpl*> scheduler{nullptr};
std::mutex hostingLock;
// Written once, under hostingLock and before scheduler is published. A thread that has seen a
// non-null scheduler can therefore read it without the lock.
pthread_t hostThread;

// The scheduler, built and hosted on the calling thread by the first call. It lives until the process ends.
CoopThreadManagerImpl* hostedScheduler() {
  // The fast path: once the scheduler is published, callers no longer take the lock.
  CoopThreadManagerImpl* hosted = scheduler.load(std::memory_order_acquire);
  if (hosted) return hosted;
  const std::lock_guard<std::mutex> hosting(hostingLock);
  // Checked again because another thread may have built the scheduler while this one waited for
  // the lock. Relaxed order is enough here, since the mutex already orders the two threads.
  hosted = scheduler.load(std::memory_order_relaxed);
  if (!hosted) {
    // Placement into static storage means that no destructor is registered to run at exit, so the
    // scheduler stays usable during static destruction.
    alignas(CoopThreadManagerFiber) static unsigned char storage[sizeof(CoopThreadManagerFiber)];
    CoopThreadManagerFiber* const built = new (storage) CoopThreadManagerFiber();
    if (!built->host(nullptr)) JfAssert__("the cooperative tasks could not be hosted", __FILE__, __LINE__);
    // The read waits are connected before the store below, so no other thread can see a scheduler
    // without them.
    built->setReadWaits(CoopReadWaits{&jsys::waitForFinishedRead, &jsys::startQueuedReads});
    hostThread = pthread_self();
    hosted = built;
    scheduler.store(hosted, std::memory_order_release);
  }
  return hosted;
}

// The scheduler when the caller is its host thread, else null.
CoopThreadManagerImpl* hostedHere() {
  // Must come before hostThread is read, because this call is what sets it. It also means that
  // whichever thread first gets here becomes the host, even through a plain query such as
  // JIF_CurrentTaskIdCoop.
  CoopThreadManagerImpl* const hosted = hostedScheduler();
  return pthread_equal(hostThread, pthread_self()) ? hosted : nullptr;
}

// The scheduler when the caller is its host thread; otherwise null, after one report naming the function.
CoopThreadManagerImpl* hostOnly(const char* function) {
  if (CoopThreadManagerImpl* const host = hostedHere()) return host;
  JIF_Report("%s was called on a thread that does not host the cooperative tasks: it did nothing", function);
  return nullptr;
}

// Local-storage keys are process-wide, so that any thread may take one.
std::atomic<uint32_t> localKeyMask{0};

void checkLocalKey(int key, int line) {
  // The cast lets one comparison reject both ends: -1 becomes 4294967295 and fails just as 32
  // does.
  if (static_cast<unsigned int>(key) >= 32) JfAssert__("(unsigned int) key < 32", __FILE__, line);
}

// The local values of a thread that does not host the tasks: no task runs there, so the thread is its own.
thread_local void* threadLocalValues[CoopThreadManagerImpl::kLocalKeys];

}  // namespace

namespace jsys {

void yieldForRead() {
  // The report names the exported function, as this is a variant of its yield.
  if (CoopThreadManagerImpl* const host = hostOnly("JIF_YieldCoop")) host->yieldForRead();
}

void noteReadEnded() {
  // Uses the quiet check: on a thread that is not the host this does nothing and reports nothing.
  if (CoopThreadManagerImpl* const host = hostedHere()) host->readEnded();
}

void addReadPollCallback(JIF_PollCallback callback, void* data) {
  if (CoopThreadManagerImpl* const host = hostOnly("JIF_AddPollCallback")) host->addReadPollCallback(callback, data);
}

}  // namespace jsys

extern "C" {

int JIF_HostTasksCoop(void*) {
  // The check does the hosting itself: if there is no scheduler yet, it is built on this thread
  // and 0 is returned. Calling again from the host also gives 0.
  if (hostedHere()) return 0;
  JIF_Report("JIF_HostTasksCoop: the cooperative tasks are hosted by another thread");
  return -1;
}

int JIF_OnHostThreadCoop(const char* function) { return hostOnly(function) ? 1 : 0; }

int JIF_SetCoopMode(int idleMode) {
  // The pattern of the functions below: off the host thread the call is reported and a fixed
  // fallback is returned, here -1, without touching the scheduler.
  CoopThreadManagerImpl* const host = hostOnly("JIF_SetCoopMode");
  return host ? host->setIdleMode(idleMode) : -1;
}

int JIF_CreateTaskCoop(JIF_CoopTaskEntry entry, void* argument, int* taskId) {
  CoopThreadManagerImpl* const host = hostOnly("JIF_CreateTaskCoop");
  return host ? host->createTask(entry, argument, taskId) : -1;
}

int JIF_WaitTaskCoop(int taskId) {
  CoopThreadManagerImpl* const host = hostOnly("JIF_WaitTaskCoop");
  return host ? host->waitTask(taskId) : -1;
}

int JIF_CurrentTaskIdCoop(void) {
  // Asking from another thread is legitimate, so it gets -1 without a report.
  const CoopThreadManagerImpl* const host = hostedHere();
  return host ? host->currentTaskId() : -1;
}

uint64_t JIF_CurrentTaskTimeCoop(void) {
  CoopThreadManagerImpl* const host = hostOnly("JIF_CurrentTaskTimeCoop");
  // The result is unsigned, so the fallback is 0 instead of -1 and cannot be told apart from a
  // real time of 0.
  return host ? host->currentTaskTime() : 0;
}

int JIF_TaskPriority(int taskId) {
  CoopThreadManagerImpl* const host = hostOnly("JIF_TaskPriority");
  return host ? host->taskPriority(taskId) : -1;
}

int JIF_SetTaskPriority(int taskId, int priority) {
  CoopThreadManagerImpl* const host = hostOnly("JIF_SetTaskPriority");
  return host ? host->setTaskPriority(taskId, priority) : -1;
}

int JIF_TaskSuspended(int taskId) {
  CoopThreadManagerImpl* const host = hostOnly("JIF_TaskSuspended");
  return host ? host->taskSuspended(taskId) : -1;
}

int JIF_SetTaskSuspended(int taskId, int suspended) {
  CoopThreadManagerImpl* const host = hostOnly("JIF_SetTaskSuspended");
  return host ? host->setTaskSuspended(taskId, suspended != 0) : -1;
}

int JIF_SuspendFor(float seconds) {
  CoopThreadManagerImpl* const host = hostOnly("JIF_SuspendFor");
  return host ? host->suspendFor(seconds) : -1;
}

void JIF_YieldCoop(void) {
  if (CoopThreadManagerImpl* const host = hostOnly("JIF_YieldCoop")) host->yield();
}

void JIF_YieldWaiting(void) {
  // Meant to work on every thread: the host lets other tasks run, while any other thread gives up
  // its processor to the operating system's scheduler.
  if (CoopThreadManagerImpl* const host = hostedHere()) {
    host->yield();
  } else {
    sched_yield();
  }
}

int JIF_PollTasks(void) {
  CoopThreadManagerImpl* const host = hostOnly("JIF_PollTasks");
  return host ? host->pollTasks() : -1;
}

void JIF_AddPollCallback(JIF_PollCallback callback, void* data) {
  if (CoopThreadManagerImpl* const host = hostOnly("JIF_AddPollCallback")) host->addPollCallback(callback, data);
}

void JIF_RemovePollCallback(JIF_PollCallback callback, void* data) {
  if (CoopThreadManagerImpl* const host = hostOnly("JIF_RemovePollCallback")) {
    host->removePollCallback(callback, data);
  }
}

int JIF_AllocateTLSCoop(void) {
  uint32_t mask = localKeyMask.load(std::memory_order_relaxed);
  for (;;) {
    // Must be tested before the bit search, because __builtin_ctz is undefined for 0, which is
    // what ~mask is when all 32 keys are taken.
    if (mask == ~uint32_t{0}) return -1;
    // Picks the lowest free key: with mask 0b1011 the lowest clear bit is 2, so key 2 is taken and
    // the mask becomes 0b1111.
    const int key = __builtin_ctz(~mask);
    // On failure, mask is reloaded with the current value and the loop picks again, so two threads
    // cannot take the same key. The weak form may also fail spuriously, which only costs another
    // round.
    if (localKeyMask.compare_exchange_weak(mask, mask | (uint32_t{1} << key), std::memory_order_relaxed)) {
      return key;
    }
  }
}

void JIF_FreeTLSCoop(int key) {
  checkLocalKey(key, 538);
  // One atomic step, so a key that another thread takes at the same moment is not lost.
  localKeyMask.fetch_and(~(uint32_t{1} << key), std::memory_order_relaxed);
}

void* JIF_GetTLSCoop(int key) {
  checkLocalKey(key, 551);
  const CoopThreadManagerImpl* const host = hostedHere();
  // On the host the scheduler supplies the value; any other thread reads its own array, where a
  // slot never set is null.
  return host ? host->localValue(key) : threadLocalValues[key];
}

void* JIF_SetTLSCoop(int key, void* value) {
  checkLocalKey(key, 559);
  if (CoopThreadManagerImpl* const host = hostedHere()) return host->setLocalValue(key, value);
  threadLocalValues[key] = value;
  return value;
}

int JIF_CreateEventCoop(int manualReset, int initiallySignalled) {
  CoopThreadManagerImpl* const host = hostOnly("JIF_CreateEventCoop");
  // Any non-zero flag counts as true.
  return host ? host->createEvent(manualReset != 0, initiallySignalled != 0) : -1;
}

void JIF_SetEventCoop(int eventId) {
  if (CoopThreadManagerImpl* const host = hostOnly("JIF_SetEventCoop")) host->setEvent(eventId);
}

void JIF_ResetEventCoop(int eventId) {
  if (CoopThreadManagerImpl* const host = hostOnly("JIF_ResetEventCoop")) host->resetEvent(eventId);
}

void JIF_WaitEventCoop(int eventId) {
  if (CoopThreadManagerImpl* const host = hostOnly("JIF_WaitEventCoop")) host->waitEvent(eventId);
}

int JIF_WaitEventTimedCoop(int eventId, double seconds) {
  CoopThreadManagerImpl* const host = hostOnly("JIF_WaitEventTimedCoop");
  // Here the fallback off the host thread is 0, not -1.
  return host ? host->waitEventTimed(eventId, seconds) : 0;
}

void JIF_DestroyEventCoop(int eventId) {
  if (CoopThreadManagerImpl* const host = hostOnly("JIF_DestroyEventCoop")) host->destroyEvent(eventId);
}

uint64_t JIF_ZeroBasedTimeUInt64(void) {
  // Samples a private copy, so the last sample kept in the shared clock does not move and threads
  // can call this at once without writing shared state. The zero is the same, so readings from
  // different threads are comparable.
  MonotonicClock clock = MonotonicClock::processClock().withSameZero();
  clock.sample();
  return clock.now();
}

uint64_t JIF_ZeroBasedTimeFrequency(void) { return MonotonicClock::processClock().frequency(); }

double JIF_ZeroBasedTime(void) {
  // Ticks times seconds per tick: 1500000000 ticks give about 1.5 seconds.
  return static_cast<double>(JIF_ZeroBasedTimeUInt64()) * MonotonicClock::processClock().period();
}

}  // extern "C"
