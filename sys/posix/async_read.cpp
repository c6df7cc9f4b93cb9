// The I/O worker: one thread, started by the first read, that takes queued reads in order, reads with pread and
// hands each finished read back through a second queue that only the host thread empties. When the host thread
// would only wait, it makes the read at the head of the queue itself, and the worker takes none meanwhile, so
// that reads still finish in the order they were queued. A forked child has no worker: it starts its own when
// it next needs one, and reads again what the parent's worker or host thread had begun.
#include "posix/async_read.h"

#include <errno.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>

#include "jsys/file_test_hooks.h"
#include "posix/deadline.h"

namespace jsys {
namespace {

struct ReadQueue {
  AsyncRead* head;
  AsyncRead* tail;

  void push(AsyncRead* read) {
    read->next = nullptr;
    (tail ? tail->next : head) = read;
    tail = read;
  }
  void pushFront(AsyncRead* read) {
    read->next = head;
    head = read;
    if (!tail) tail = read;
  }
  AsyncRead* pop() {
    AsyncRead* const read = head;
    if (!read) return nullptr;
    head = read->next;
    if (!head) tail = nullptr;
    return read;
  }
  bool remove(AsyncRead* read) {
    AsyncRead* previous = nullptr;
    for (AsyncRead* queued = head; queued; previous = queued, queued = queued->next) {
      if (queued != read) continue;
      (previous ? previous->next : head) = read->next;
      if (tail == read) tail = previous;
      return true;
    }
    return false;
  }
};

// Everything below is guarded by the lock, except the read count.
pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t readQueued = PTHREAD_COND_INITIALIZER;
pthread_cond_t readFinished = PTHREAD_COND_INITIALIZER;
pthread_cond_t hookLeft = PTHREAD_COND_INITIALIZER;
ReadQueue queued;
ReadQueue finished;
// The read the worker has taken from the queue and not finished yet.
AsyncRead* reading = nullptr;
// The read the host thread has taken from the queue and not finished yet.
AsyncRead* hostRead = nullptr;
// Reads were queued since the worker was last woken.
bool wakePending = false;
bool workerRunning = false;
JIF_ReadHook readHook = nullptr;
void* readHookData = nullptr;
bool inReadHook = false;
std::atomic<uint32_t> systemReads{0};

class Locked {
public:
  Locked() { pthread_mutex_lock(&lock); }
  ~Locked() { pthread_mutex_unlock(&lock); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
};

// Runs the hook, if any, with the lock released.
void runReadHook(const AsyncRead* read) {
  JIF_ReadHook const hook = readHook;
  void* const data = readHookData;
  if (!hook) return;
  inReadHook = true;
  pthread_mutex_unlock(&lock);
  hook(data, read->offset, read->size);
  pthread_mutex_lock(&lock);
  inReadHook = false;
  pthread_cond_broadcast(&hookLeft);
}

// Makes the read, with the lock held on entry and on return but not during the system call.
void makeRead(AsyncRead* read) {
  pthread_mutex_unlock(&lock);
  systemReads.fetch_add(1, std::memory_order_relaxed);
  const int32_t result = readAt(read->fd, read->destination, read->size, read->offset);
  pthread_mutex_lock(&lock);
  read->result = result;
}

void* work(void*) {
  pthread_mutex_lock(&lock);
  for (;;) {
    while (hostRead || !(reading = queued.pop())) pthread_cond_wait(&readQueued, &lock);
    AsyncRead* const read = reading;
    runReadHook(read);
    makeRead(read);
    reading = nullptr;
    finished.push(read);
    pthread_cond_broadcast(&readFinished);
  }
  return nullptr;
}

// The worker takes no signals: they stay with the threads of the program.
bool startWorker() {
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  pthread_t worker;
  const bool started = pthread_create(&worker, &attributes, &work, nullptr) == 0;
  pthread_attr_destroy(&attributes);
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return started;
}

// Starts the worker unless it runs, with the lock held. False when it cannot be started.
bool workerRuns() {
  if (!workerRunning) workerRunning = startWorker();
  return workerRunning;
}

// The fork handlers: the child gets the queues in a state the parent's worker left between two steps.
void lockForFork() { pthread_mutex_lock(&lock); }
void unlockInParent() { pthread_mutex_unlock(&lock); }
// The parent's worker does not exist in the child, nor does anyone who waited: the conditions start afresh, and
// the read the worker or the host thread had begun goes back to the head of the queue for the child's worker. The child's one
// thread is the one that took the lock for the fork, and gives it back.
void resetInChild() {
  readQueued = PTHREAD_COND_INITIALIZER;
  readFinished = PTHREAD_COND_INITIALIZER;
  hookLeft = PTHREAD_COND_INITIALIZER;
  if (reading) queued.pushFront(reading);
  if (hostRead) queued.pushFront(hostRead);
  reading = nullptr;
  hostRead = nullptr;
  inReadHook = false;
  workerRunning = false;
  pthread_mutex_unlock(&lock);
}

[[maybe_unused]] const int forkHandlersRegistered = pthread_atfork(lockForFork, unlockInParent, resetInChild);

// Wakes the worker for the queued reads, with the lock held.
void wakeWorker() {
  wakePending = false;
  pthread_cond_signal(&readQueued);
}

// Makes the read at the head of the queue on the calling thread, with the lock held, unless the worker reads or
// the tests watch the worker's reads. False when it made none.
bool readHeadHere() {
  if (!queued.head || reading || readHook) return false;
  AsyncRead* const read = hostRead = queued.pop();
  makeRead(read);
  hostRead = nullptr;
  finished.push(read);
  if (queued.head) {
    wakeWorker();
  } else {
    wakePending = false;
  }
  return true;
}

}  // namespace

bool startAsyncRead(AsyncRead* read) {
  Locked locked;
  if (!workerRuns()) return false;
  queued.push(read);
  wakeWorker();
  return true;
}

bool queueAsyncRead(AsyncRead* read) {
  Locked locked;
  if (!workerRuns()) return false;
  queued.push(read);
  wakePending = true;
  return true;
}

void startQueuedReads() {
  Locked locked;
  if (wakePending) wakeWorker();
}

void cancelAsyncRead(AsyncRead* read) {
  Locked locked;
  if (!queued.remove(read)) return;
  read->result = 0;
  finished.push(read);
}

void deliverFinishedReads() {
  for (;;) {
    AsyncRead* read;
    {
      Locked locked;
      // Reads queued in a parent before it forked wait for the child's own worker.
      if (queued.head) workerRuns();
      read = finished.pop();
    }
    if (!read) return;
    read->complete(read);
  }
}

void waitForFinishedReads() {
  Locked locked;
  if (wakePending) wakeWorker();
  while (!finished.head && workerRuns()) pthread_cond_wait(&readFinished, &lock);
}

void waitForFinishedRead(uint64_t nanoseconds) {
  Locked locked;
  if (finished.head || readHeadHere()) return;
  if (wakePending) wakeWorker();
  if (nanoseconds == UINT64_MAX) {
    while (!finished.head && (!queued.head || workerRuns())) pthread_cond_wait(&readFinished, &lock);
    return;
  }
  const timespec deadline = monotonicDeadlineAfterNanoseconds(nanoseconds);
  while (!finished.head && (!queued.head || workerRuns())) {
    if (pthread_cond_clockwait(&readFinished, &lock, CLOCK_MONOTONIC, &deadline) == ETIMEDOUT) return;
  }
}

int32_t readAt(int fd, unsigned char* destination, uint32_t size, uint32_t offset) {
  uint32_t done = 0;
  while (done < size) {
    const ssize_t got = pread(fd, destination + done, size - done, static_cast<off_t>(offset) + done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<uint32_t>(got);
  }
  return static_cast<int32_t>(done);
}

}  // namespace jsys

extern "C" void JIF_SetReadHook(JIF_ReadHook hook, void* data) {
  jsys::Locked locked;
  while (jsys::inReadHook) pthread_cond_wait(&jsys::hookLeft, &jsys::lock);
  jsys::readHook = hook;
  jsys::readHookData = data;
}

extern "C" uint32_t JIF_SystemReadCount(void) { return jsys::systemReads.load(std::memory_order_relaxed); }
