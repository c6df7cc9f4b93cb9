// The exported functions of the cooperative tasks and of zero-based time, over the process-wide scheduler.
#include <new>
#include <pthread.h>

#include "common/clock.h"
#include "common/coop_thread_manager.h"
#include "jsys/assertion.h"
#include "jsys/coop.h"

namespace {

CoopThreadManagerImpl* scheduler = nullptr;
#ifndef NDEBUG
pthread_t hostThread;
#endif

// The scheduler, built and hosted on the calling thread by the first call. It lives until the process ends.
CoopThreadManagerImpl& hostedScheduler(void* parameter) {
  if (!scheduler) {
    alignas(CoopThreadManagerFiber) static unsigned char storage[sizeof(CoopThreadManagerFiber)];
    CoopThreadManagerFiber* const built = new (storage) CoopThreadManagerFiber();
    if (!built->host(parameter)) JfAssert__("the cooperative tasks could not be hosted", __FILE__, __LINE__);
#ifndef NDEBUG
    hostThread = pthread_self();
#endif
    scheduler = built;
  }
#ifndef NDEBUG
  if (!pthread_equal(hostThread, pthread_self())) {
    JfAssert__("the cooperative tasks are used on their host thread only", __FILE__, __LINE__);
  }
#endif
  return *scheduler;
}

CoopThreadManagerImpl& theScheduler() { return hostedScheduler(nullptr); }

}  // namespace

extern "C" {

int JIF_HostTasksCoop(void* parameter) {
  hostedScheduler(parameter);
  return 0;
}

int JIF_SetCoopMode(int idleMode) { return theScheduler().setIdleMode(idleMode); }

int JIF_CreateTaskCoop(JIF_CoopTaskEntry entry, void* argument, int* taskId) {
  return theScheduler().createTask(entry, argument, taskId);
}

int JIF_WaitTaskCoop(int taskId) { return theScheduler().waitTask(taskId); }

int JIF_CurrentTaskIdCoop(void) { return theScheduler().currentTaskId(); }

uint64_t JIF_CurrentTaskTimeCoop(void) { return theScheduler().currentTaskTime(); }

int JIF_TaskPriority(int taskId) { return theScheduler().taskPriority(taskId); }

int JIF_SetTaskPriority(int taskId, int priority) { return theScheduler().setTaskPriority(taskId, priority); }

int JIF_TaskSuspended(int taskId) { return theScheduler().taskSuspended(taskId); }

int JIF_SetTaskSuspended(int taskId, int suspended) {
  return theScheduler().setTaskSuspended(taskId, suspended != 0);
}

int JIF_SuspendFor(float seconds) { return theScheduler().suspendFor(seconds); }

void JIF_YieldCoop(void) { theScheduler().yield(); }

int JIF_PollTasks(void) { return theScheduler().pollTasks(); }

void JIF_AddPollCallback(JIF_PollCallback callback, void* data) { theScheduler().addPollCallback(callback, data); }

void JIF_RemovePollCallback(JIF_PollCallback callback, void* data) {
  theScheduler().removePollCallback(callback, data);
}

int JIF_AllocateTLSCoop(void) { return theScheduler().allocateLocalKey(); }

void JIF_FreeTLSCoop(int key) { theScheduler().freeLocalKey(key); }

void* JIF_GetTLSCoop(int key) { return theScheduler().localValue(key); }

void* JIF_SetTLSCoop(int key, void* value) { return theScheduler().setLocalValue(key, value); }

int JIF_CreateEventCoop(int manualReset, int initiallySignalled) {
  return theScheduler().createEvent(manualReset != 0, initiallySignalled != 0);
}

void JIF_SetEventCoop(int eventId) { theScheduler().setEvent(eventId); }

void JIF_ResetEventCoop(int eventId) { theScheduler().resetEvent(eventId); }

void JIF_WaitEventCoop(int eventId) { theScheduler().waitEvent(eventId); }

int JIF_WaitEventTimedCoop(int eventId, double seconds) { return theScheduler().waitEventTimed(eventId, seconds); }

void JIF_DestroyEventCoop(int eventId) { theScheduler().destroyEvent(eventId); }

uint64_t JIF_ZeroBasedTimeUInt64(void) {
  MonotonicClock clock = MonotonicClock::processClock().withSameZero();
  clock.sample();
  return clock.now();
}

uint64_t JIF_ZeroBasedTimeFrequency(void) { return MonotonicClock::processClock().frequency(); }

double JIF_ZeroBasedTime(void) {
  return static_cast<double>(JIF_ZeroBasedTimeUInt64()) * MonotonicClock::processClock().period();
}

}  // extern "C"
