// Thread tasks on POSIX threads. Ids come from a counter; a fixed table, guarded by a lock, maps the ids of
// thread tasks not yet waited for to their threads (a thread started without an out id is detached instead).
// A forked child starts with an empty table: the parent's threads do not exist there. Priorities become nice
// values relative to the creating thread, and the idle priority the idle policy.
#include "jsys/task.h"

#include <errno.h>
#include <pthread.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>

#include "posix/deadline.h"

namespace {

constexpr int kWaitTaskTimeoutMs = 5000;
constexpr int kMaxWaitableTasks = 1024;

enum class TaskPriority { Idle, Lowest, BelowNormal, Normal, AboveNormal, Highest };

// The priority argument of JIF_CreateTask, tested in this order.
TaskPriority taskPriorityFor(int priority) {
  if (priority > 1) return TaskPriority::Highest;
  if (priority == 1) return TaskPriority::AboveNormal;
  if (priority == -10) return TaskPriority::Idle;
  if (priority < -1) return TaskPriority::Lowest;
  if (priority == -1) return TaskPriority::BelowNormal;
  return TaskPriority::Normal;
}

int niceOffsetOf(TaskPriority priority) {
  switch (priority) {
    case TaskPriority::Lowest: return 10;
    case TaskPriority::BelowNormal: return 5;
    case TaskPriority::AboveNormal: return -5;
    case TaskPriority::Highest: return -10;
    case TaskPriority::Idle:
    case TaskPriority::Normal: break;
  }
  return 0;
}

// Runs on the new thread. Failures are ignored: raising a priority needs privileges the process may lack.
void applyPriority(TaskPriority priority) {
  if (priority == TaskPriority::Normal) return;
  if (priority == TaskPriority::Idle) {
    sched_param parameters{};
    pthread_setschedparam(pthread_self(), SCHED_IDLE, &parameters);
    return;
  }
  const pid_t thread = gettid();
  errno = 0;
  const int inherited = getpriority(PRIO_PROCESS, thread);
  if (errno != 0) return;
  int nice = inherited + niceOffsetOf(priority);
  if (nice < -20) nice = -20;
  if (nice > 19) nice = 19;
  setpriority(PRIO_PROCESS, thread, nice);
}

// Handed to the new thread, which frees it before the entry runs.
struct StartBlock {
  JIF_TaskEntry entry;
  void* argument;
  JIF_TaskId id;
  int priority;
};

struct WaitableTask {
  JIF_TaskId id;  // 0 for a free entry
  pthread_t thread;
};

std::atomic<JIF_TaskId> lastTaskId{0};
thread_local JIF_TaskId currentTaskId = 0;

pthread_mutex_t tasksLock = PTHREAD_MUTEX_INITIALIZER;
WaitableTask waitableTasks[kMaxWaitableTasks];

// The fork handlers: the child gets the table between two changes.
void lockForFork() { pthread_mutex_lock(&tasksLock); }
void unlockInParent() { pthread_mutex_unlock(&tasksLock); }
// The child has only the thread that forked, which took the lock for the fork and gives it back. The ids of the
// parent's threads are unknown there, so that no wait joins a thread of the child that took a parent thread's
// place.
void resetInChild() {
  for (WaitableTask& task : waitableTasks) task.id = 0;
  pthread_mutex_unlock(&tasksLock);
}

[[maybe_unused]] const int forkHandlersRegistered = pthread_atfork(lockForFork, unlockInParent, resetInChild);

void* runTask(void* startBlock) {
  const StartBlock start = *static_cast<StartBlock*>(startBlock);
  currentTaskId = start.id;
  free(startBlock);
  applyPriority(taskPriorityFor(start.priority));
  const int exitCode = start.entry(start.argument);
  return reinterpret_cast<void*>(static_cast<intptr_t>(exitCode));
}

WaitableTask* freeWaitableTask() {
  for (WaitableTask& task : waitableTasks)
    if (task.id == 0) return &task;
  return nullptr;
}

// Starts the thread and records it, under the lock so that no wait can look the id up half-recorded.
bool startWaitableThread(StartBlock* start, const pthread_attr_t* attributes) {
  pthread_mutex_lock(&tasksLock);
  WaitableTask* task = freeWaitableTask();
  const JIF_TaskId id = start->id;
  const bool started = task && pthread_create(&task->thread, attributes, runTask, start) == 0;
  if (started) task->id = id;
  pthread_mutex_unlock(&tasksLock);
  return started;
}

// A thread whose id nobody was given cannot be waited for: it cleans up after itself when it ends.
bool startDetachedThread(StartBlock* start, pthread_attr_t* attributes) {
  pthread_t thread;
  return pthread_attr_setdetachstate(attributes, PTHREAD_CREATE_DETACHED) == 0 &&
         pthread_create(&thread, attributes, runTask, start) == 0;
}

// Takes the thread of `id` out of the table; the id is unknown afterwards.
bool takeWaitableTask(JIF_TaskId id, pthread_t* thread) {
  bool found = false;
  pthread_mutex_lock(&tasksLock);
  for (WaitableTask& task : waitableTasks) {
    if (id == 0 || task.id != id) continue;
    *thread = task.thread;
    task.id = 0;
    found = true;
    break;
  }
  pthread_mutex_unlock(&tasksLock);
  return found;
}

bool pinToFirstProcessor(pthread_attr_t* attributes) {
  cpu_set_t processors;
  CPU_ZERO(&processors);
  CPU_SET(0, &processors);
  return pthread_attr_setaffinity_np(attributes, sizeof processors, &processors) == 0;
}

}  // namespace

extern "C" int JIF_CreateTask(JIF_TaskEntry entry, void* argument, JIF_TaskId* id, int processor,
                              int priority) {
  StartBlock* start = static_cast<StartBlock*>(malloc(sizeof(StartBlock)));
  if (!start) return -1;
  const JIF_TaskId newId = ++lastTaskId;
  *start = StartBlock{entry, argument, newId, priority};

  pthread_attr_t attributes;
  bool started = false;
  if (pthread_attr_init(&attributes) == 0) {
    started = (processor == -1 || pinToFirstProcessor(&attributes)) &&
              (id ? startWaitableThread(start, &attributes) : startDetachedThread(start, &attributes));
    pthread_attr_destroy(&attributes);
  }
  if (!started) {
    free(start);
    return -1;
  }
  if (id) *id = newId;
  return 0;
}

extern "C" int JIF_WaitTask(JIF_TaskId id) {
  pthread_t thread;
  if (!takeWaitableTask(id, &thread)) return 0;
  const timespec deadline = jsys::monotonicDeadline(kWaitTaskTimeoutMs);
  if (pthread_clockjoin_np(thread, nullptr, CLOCK_MONOTONIC, &deadline) == 0) return 1;
  pthread_detach(thread);
  return 0;
}

extern "C" JIF_TaskId JIF_CurrentTaskId(void) { return currentTaskId; }

extern "C" int JIF_ProcessorCount(int* count) {
  const long processors = sysconf(_SC_NPROCESSORS_ONLN);
  *count = processors > 0 ? static_cast<int>(processors) : 1;
  return 0;
}
