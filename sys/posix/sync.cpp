// Synchronisation objects on POSIX threads. Critical sections are recursive mutexes; mutexes and semaphores
// are counts with a maximum under a mutex and a condition variable. All events share one process-wide lock and
// condition variable, so that a thread can wait for any of several events: setting an event wakes every
// waiter, and each waiter looks again at the events it waits for.
#include "jsys/sync.h"

#include <limits.h>
#include <pthread.h>
#include <stdlib.h>

#include "posix/deadline.h"

namespace {

constexpr int kWaitFailed = -1;
constexpr int kMaxWaitedEvents = 64;

// The shared body of JIF_Mutex and JIF_Semaphore. `lock` guards `count`, which moves between 0 and
// `maximum`.
struct CountingSemaphore {
  pthread_mutex_t lock;
  pthread_cond_t available;
  int count;
  int maximum;
};

// `Handle` must have a CountingSemaphore member named `semaphore`. The memory comes from malloc
// and no constructor runs, so handles have to stay plain data. Returns null for a maximum below 1
// or when memory runs out.
template <typename Handle>
Handle* createSemaphore(int initialCount, int maximumCount) {
  if (maximumCount < 1) return nullptr;
  Handle* handle = static_cast<Handle*>(malloc(sizeof(Handle)));
  if (!handle) return nullptr;
  CountingSemaphore& semaphore = handle->semaphore;
  pthread_mutex_init(&semaphore.lock, nullptr);
  pthread_cond_init(&semaphore.available, nullptr);
  semaphore.count = initialCount;
  semaphore.maximum = maximumCount;
  return handle;
}

template <typename Handle>
void destroySemaphore(Handle* handle) {
  if (!handle) return;
  pthread_cond_destroy(&handle->semaphore.available);
  pthread_mutex_destroy(&handle->semaphore.lock);
  free(handle);
}

// Blocks until a unit is there. The count is tested in a loop because a wait can end without a
// signal, and another thread may take the unit before the woken one has the lock again.
int requestUnit(CountingSemaphore& semaphore) {
  pthread_mutex_lock(&semaphore.lock);
  while (semaphore.count == 0) pthread_cond_wait(&semaphore.available, &semaphore.lock);
  --semaphore.count;
  pthread_mutex_unlock(&semaphore.lock);
  return 0;
}

bool releaseUnit(CountingSemaphore& semaphore) {
  pthread_mutex_lock(&semaphore.lock);
  // At the maximum nothing is added and the caller gets false; this is how leaving a mutex that
  // nobody holds is refused.
  const bool released = semaphore.count < semaphore.maximum;
  if (released) {
    ++semaphore.count;
    // One new unit can satisfy one waiter, so waking a single thread is enough.
    pthread_cond_signal(&semaphore.available);
  }
  pthread_mutex_unlock(&semaphore.lock);
  return released;
}

pthread_mutex_t eventsLock = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t eventsChanged = PTHREAD_COND_INITIALIZER;

int millisecondsFromSeconds(double seconds) {
  // Adding a half makes the cast round to the nearest: 0.0016 s gives 2.1 and so 2 ms, 0.0004 s
  // gives 0.9 and so 0.
  const double milliseconds = seconds * 1000 + 0.5;
  // Written as a negation so that NaN, which fails every comparison, also becomes 0 and does not
  // reach the cast.
  if (!(milliseconds >= 0)) return 0;
  if (milliseconds >= static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<int>(milliseconds);
}

}  // namespace

struct JIF_CriticalSection {
  pthread_mutex_t mutex;
};

// No owner is recorded: a thread that enters twice blocks itself, and any thread may exit.
// Critical sections, in contrast, can be entered again by their holder.
struct JIF_Mutex {
  CountingSemaphore semaphore;
};

struct JIF_Semaphore {
  CountingSemaphore semaphore;
};

// Guarded by eventsLock. Every set counts a generation, so that a waiter of a manual-reset event set and reset
// again before the waiter ran is still released.
struct JIF_Event {
  bool manualReset;
  bool signalled;
  unsigned generation;
};

namespace {

// The events a thread waits for, with the generations they had when the wait began.
struct EventWait {
  int count;
  // The caller's array, not a copy, so it has to outlive the wait.
  JIF_Event* const* events;
  unsigned generations[kMaxWaitedEvents];
};

// The upper limit keeps beginWait inside the `generations` array.
bool validEvents(int count, JIF_Event* const* events) {
  if (!events || count < 1 || count > kMaxWaitedEvents) return false;
  for (int i = 0; i < count; ++i)
    if (!events[i]) return false;
  return true;
}

// Called with eventsLock held and before the first takeSignalled; a set that comes later then
// differs from the recorded generation.
void beginWait(EventWait& wait, int count, JIF_Event* const* events) {
  wait.count = count;
  wait.events = events;
  for (int i = 0; i < count; ++i) wait.generations[i] = events[i]->generation;
}

// With generation 4 at the start, a set and a reset leave `signalled` false and the generation at
// 5, which still releases a manual-reset waiter. For automatic events the generation is ignored,
// since otherwise one set would release every waiter.
bool signalledFor(const EventWait& wait, int index) {
  const JIF_Event& event = *wait.events[index];
  return event.signalled || (event.manualReset && event.generation != wait.generations[index]);
}

// Takes the first signalled event of the wait, resetting it when it resets automatically.
bool takeSignalled(const EventWait& wait) {
  // The lowest index wins; other signalled events of the wait keep their state for a later wait.
  for (int i = 0; i < wait.count; ++i) {
    if (!signalledFor(wait, i)) continue;
    if (!wait.events[i]->manualReset) wait.events[i]->signalled = false;
    return true;
  }
  return false;
}

void waitForEvents(int count, JIF_Event* const* events) {
  EventWait wait;
  pthread_mutex_lock(&eventsLock);
  beginWait(wait, count, events);
  while (!takeSignalled(wait)) pthread_cond_wait(&eventsChanged, &eventsLock);
  pthread_mutex_unlock(&eventsLock);
}

bool waitForEventsTimed(int count, JIF_Event* const* events, double seconds) {
  // Fixed once before the loop, so wake-ups meant for other events do not lengthen the wait.
  const timespec deadline = jsys::monotonicDeadline(millisecondsFromSeconds(seconds));
  EventWait wait;
  pthread_mutex_lock(&eventsLock);
  beginWait(wait, count, events);
  bool signalled = takeSignalled(wait);
  while (!signalled) {
    const bool timedOut =
        pthread_cond_clockwait(&eventsChanged, &eventsLock, CLOCK_MONOTONIC, &deadline) != 0;
    // Looked at even after a timeout, because an event can be set between the timeout and getting
    // the lock back.
    signalled = takeSignalled(wait);
    if (timedOut) break;
  }
  pthread_mutex_unlock(&eventsLock);
  return signalled;
}

}  // namespace

extern "C" JIF_CriticalSection* JIF_CreateCriticalSection(void) {
  JIF_CriticalSection* section = static_cast<JIF_CriticalSection*>(malloc(sizeof(JIF_CriticalSection)));
  if (!section) return nullptr;
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  // The holding thread may enter again, and must then exit as many times as it entered.
  pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&section->mutex, &attributes);
  pthread_mutexattr_destroy(&attributes);
  return section;
}

extern "C" void JIF_EnterCriticalSection(JIF_CriticalSection* section) { pthread_mutex_lock(&section->mutex); }

extern "C" void JIF_ExitCriticalSection(JIF_CriticalSection* section) { pthread_mutex_unlock(&section->mutex); }

extern "C" void JIF_DestroyCriticalSection(JIF_CriticalSection* section) {
  pthread_mutex_destroy(&section->mutex);
  free(section);
}

extern "C" JIF_Mutex* JIF_CreateMutex(void) { return createSemaphore<JIF_Mutex>(1, 1); }

extern "C" int JIF_EnterMutex(JIF_Mutex* mutex) {
  return mutex ? requestUnit(mutex->semaphore) : kWaitFailed;
}

extern "C" int JIF_ExitMutex(JIF_Mutex* mutex) { return mutex && releaseUnit(mutex->semaphore); }

extern "C" void JIF_DestroyMutex(JIF_Mutex* mutex) { destroySemaphore(mutex); }

extern "C" JIF_Semaphore* JIF_CreateSemaphore(int maximumCount) {
  return createSemaphore<JIF_Semaphore>(0, maximumCount);
}

extern "C" int JIF_RequestSemaphore(JIF_Semaphore* semaphore) {
  return semaphore ? requestUnit(semaphore->semaphore) : kWaitFailed;
}

// Units are added one by one, so on a return of 0 those added before the maximum was reached stay
// available.
extern "C" int JIF_ReleaseSemaphore(JIF_Semaphore* semaphore, int count) {
  for (int i = 0; i < count; ++i)
    if (!semaphore || !releaseUnit(semaphore->semaphore)) return 0;
  return count;
}

extern "C" void JIF_DestroySemaphore(JIF_Semaphore* semaphore) { destroySemaphore(semaphore); }

extern "C" JIF_Event* JIF_CreateEvent(int manualReset, int initiallySet) {
  JIF_Event* event = static_cast<JIF_Event*>(malloc(sizeof(JIF_Event)));
  if (!event) return nullptr;
  *event = JIF_Event{manualReset != 0, initiallySet != 0, 0};
  return event;
}

extern "C" int JIF_SetEvent(JIF_Event* event) {
  if (!event) return 0;
  pthread_mutex_lock(&eventsLock);
  event->signalled = true;
  ++event->generation;
  // All events share this condition variable. Waking just one thread could pick a waiter of
  // another event, which would sleep again while the right one was never woken.
  pthread_cond_broadcast(&eventsChanged);
  pthread_mutex_unlock(&eventsLock);
  return 1;
}

extern "C" int JIF_ResetEvent(JIF_Event* event) {
  if (!event) return 0;
  pthread_mutex_lock(&eventsLock);
  // The generation stays as it is, so waiters that a set has already released are not held back.
  event->signalled = false;
  pthread_mutex_unlock(&eventsLock);
  return 1;
}

extern "C" int JIF_WaitEvent(JIF_Event* event) {
  if (!event) return kWaitFailed;
  waitForEvents(1, &event);
  return 0;
}

// A null event gives 0, the same as a timeout, where JIF_WaitEvent gives -1.
extern "C" int JIF_WaitEventTimed(JIF_Event* event, double seconds) {
  return event && waitForEventsTimed(1, &event, seconds);
}

extern "C" void JIF_WaitMultipleEvents(int count, JIF_Event* const* events) {
  if (validEvents(count, events)) waitForEvents(count, events);
}

// Returns 1 when an event was taken, 0 on a timeout and -1 for arguments that validEvents rejects.
extern "C" int JIF_WaitMultipleEventsTimed(int count, JIF_Event* const* events, double seconds) {
  if (!validEvents(count, events)) return -1;
  return waitForEventsTimed(count, events, seconds) ? 1 : 0;
}

extern "C" int JIF_DestroyEvent(JIF_Event* event) {
  if (!event) return 0;
  free(event);
  return 1;
}
