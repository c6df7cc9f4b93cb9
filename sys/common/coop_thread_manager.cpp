// The cooperative scheduler and its fibre implementation.
#include "common/coop_thread_manager.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <exception>

#include "common/context.h"
#include "jsys/assertion.h"
#include "jsys/environment.h"

namespace {

// The index 4 + 1 = 5 is the last of the six entries of lists_, so suspended tasks share the table
// with the run lists, yet no scan over the priorities reaches them.
constexpr int kSuspendedList = CoopThreadManagerImpl::kHighestPriority + 1;
constexpr int kFirstTaskCapacity = 10;
constexpr int kFirstEventCapacity = 20;
constexpr int kEventCapacityFromNone = 10;
constexpr int kFirstSleepQueueCapacity = 5;
constexpr size_t kDefaultStackSize = 1024 * 1024;
// Deadlines saturate far beyond any run of the process, so that they never wrap.
constexpr double kFarthestTicks = 9.0e18;
constexpr double kNanosecondsPerSecond = 1.0e9;

// The scheduler's contract checks, reported with the lines of this source that callers know them by.
void check(bool condition, const char* expression, int line) {
  if (!condition) JfAssert__(expression, __FILE__, line);
}

// Zeroes only the entries it adds, because the slot searches take a null entry for a free one. On
// failure the old table and its capacity stay as they were and remain usable. The entries are
// moved as raw bytes, so T has to be trivially copyable.
template <typename T>
bool growTable(T** table, int* capacity, int newCapacity) {
  // With a null table realloc acts as malloc, so the first growth from capacity 0 takes the same
  // path.
  T* grown = static_cast<T*>(realloc(*table, sizeof(T) * static_cast<size_t>(newCapacity)));
  if (!grown) return false;
  memset(grown + *capacity, 0, sizeof(T) * static_cast<size_t>(newCapacity - *capacity));
  *table = grown;
  *capacity = newCapacity;
  return true;
}

[[noreturn]] void reportEscapedException(const JIF_CoopTask* task, const char* what) {
  fprintf(stderr, "jsys: cooperative task %d ended by an exception: %s\n", task->id, what);
  JfAssert__("no exception leaves a cooperative task's entry", __FILE__, __LINE__);
}

}  // namespace

CoopThreadManagerImpl::CoopThreadManagerImpl()
    : currentThread_(0),
      clock_(&MonotonicClock::processClock()),
      threadCapacity_(0),
      threads_(nullptr),
      lists_(),
      sleepQueueSize_(0),
      sleepQueueCapacity_(0),
      sleepQueue_(nullptr),
      inScheduler_(false),
      pollCallbackCount_(0),
      pollCallbacks_(),
      idleMode_(0),
      readWaits_(),
      readsMayWait_(false),
      readsEnded_(0),
      eventCapacity_(0),
      events_(nullptr) {}

CoopThreadManagerImpl::~CoopThreadManagerImpl() = default;

// The tables come first, since createEvent and the task slot need them. The calling thread gets no
// run list entry: the running task is in no list, and schedule checks for that before it links the
// task.
bool CoopThreadManagerImpl::host(void* parameter) {
  if (!growTable(&events_, &eventCapacity_, kFirstEventCapacity)) return false;
  if (!growTable(&threads_, &threadCapacity_, kFirstTaskCapacity)) return false;
  JIF_CoopTask* const hostTask = adoptThread(parameter);
  if (!hostTask) return false;
  hostTask->priority = kCreatedPriority;
  hostTask->id = 0;
  // now() gives the last sample, not the present time, so a sample has to come before any slice
  // start or deadline that should be current.
  clock_->sample();
  hostTask->sliceStart = clock_->now();
  hostTask->endEvent = createEvent(false, false);
  // currentTask indexes the table with currentThread_ unchecked, so slot 0 has to be filled before
  // anything asks for the current task.
  threads_[0] = hostTask;
  currentThread_ = 0;
  return true;
}

void CoopThreadManagerImpl::setReadWaits(const CoopReadWaits& waits) { readWaits_ = waits; }

// Tasks.

JIF_CoopTask* CoopThreadManagerImpl::task(int taskId) const {
  if (taskId < 0 || taskId >= threadCapacity_) return nullptr;
  return threads_[taskId];
}

JIF_CoopTask* CoopThreadManagerImpl::currentTask() const { return threads_[currentThread_]; }

// Takes the lowest empty slot, so the id of a task that was waited for is given out again. In a
// full table the first added slot is the old capacity: 10 tasks in 10 slots grow the table to 20
// and give slot 10.
int CoopThreadManagerImpl::freeTaskSlot() {
  for (int slot = 0; slot < threadCapacity_; ++slot) {
    if (!threads_[slot]) return slot;
  }
  const int slot = threadCapacity_;
  if (!growTable(&threads_, &threadCapacity_, threadCapacity_ * 2)) return -1;
  return slot;
}

// The new task only becomes ready; it does not run before the caller gives up its turn. It goes to
// the head of its list, so of two tasks created in a row the second one starts first. The slot is
// filled last, so a failure on the way leaves it free.
int CoopThreadManagerImpl::createTask(JIF_CoopTaskEntry entry, void* argument, int* taskId) {
  const int slot = freeTaskSlot();
  if (slot < 0) return -1;
  const int endEvent = createEvent(false, false);
  if (endEvent < 0) return -1;
  JIF_CoopTask* const created = createThread();
  if (!created) {
    destroyEvent(endEvent);
    return -1;
  }
  created->entry = entry;
  created->argument = argument;
  created->priority = kCreatedPriority;
  created->id = slot;
  created->endEvent = endEvent;
  threads_[slot] = created;
  linkAtHead(&lists_[kCreatedPriority], created);
  if (taskId) *taskId = slot;
  return 0;
}

// An exception cannot be passed on to the creator, which runs on a stack of its own, so both
// handlers report it here.
void CoopThreadManagerImpl::runTask(JIF_CoopTask* running) {
  try {
    running->entry(running->argument);
  } catch (const std::exception& exception) {
    reportEscapedException(running, exception.what());
  } catch (...) {
    reportEscapedException(running, "an exception of unknown type");
  }
  // This has to come before setEvent, which may switch at once to a waiter of higher priority.
  // schedule links every task that is not suspended back into a run list, and an ended task must
  // not be picked again.
  running->suspended = true;
  running->ended = true;
  setEvent(running->endEvent);
}

int CoopThreadManagerImpl::waitTask(int taskId) {
  JIF_CoopTask* const waited = task(taskId);
  if (!waited || waited->ended) return -1;
  // The task's end event is auto-reset and belongs to the task, so the waiter destroys it together
  // with the record. After this call the id is free and pointers to the task are dangling.
  const int endEvent = waited->endEvent;
  waitEvent(endEvent);
  destroyEvent(endEvent);
  threads_[taskId] = nullptr;
  destroyThread(waited);
  return 0;
}

int CoopThreadManagerImpl::currentTaskId() const { return currentThread_; }

uint64_t CoopThreadManagerImpl::currentTaskTime() {
  clock_->sample();
  const JIF_CoopTask* const current = currentTask();
  // runTime holds the finished slices, which schedule adds up, and the running slice is added
  // here. With runTime 500, a slice begun at 1000 and a sample of 1200, the result is 700 ticks.
  return current->runTime + (clock_->now() - current->sliceStart);
}

int CoopThreadManagerImpl::taskPriority(int taskId) const {
  const JIF_CoopTask* const asked = task(taskId);
  if (!asked || asked->ended) return -1;
  return asked->priority;
}

int CoopThreadManagerImpl::setTaskPriority(int taskId, int priority) {
  JIF_CoopTask* const changed = task(taskId);
  if (!changed || priority < kLowestPriority || priority > kHighestPriority) return -1;
  if (changed->priority == priority) return 0;
  changed->priority = priority;
  // Only a ready task sits in the list of its priority and has to move. A suspended one stays in
  // the suspended list or an event's queue, and makeReady uses the new priority when it wakes. The
  // running one is in no list.
  if (!changed->suspended && changed != currentTask()) {
    unlink(changed);
    linkAtHead(&lists_[priority], changed);
  }
  // Covers both a task raised above the current one and the current one lowered below another: if
  // the current task drops from 3 to 1 while a task of priority 2 is ready, that task runs now.
  if (readyAbove(currentTask()->priority)) schedule();
  return 0;
}

int CoopThreadManagerImpl::taskSuspended(int taskId) const {
  const JIF_CoopTask* const asked = task(taskId);
  return asked && asked->suspended ? 1 : 0;
}

int CoopThreadManagerImpl::setTaskSuspended(int taskId, bool suspended) {
  JIF_CoopTask* const changed = task(taskId);
  if (!changed || changed->ended) return -1;
  // Takes the task out of whichever list holds it, an event's queue included. A task resumed out
  // of an event wait finds the event unsignalled in its wait loop and queues up again.
  unlink(changed);
  changed->suspended = suspended;
  // A sleeper loses its wake time either way: suspending it leaves it suspended until someone
  // resumes it, and resuming it ends its sleep early.
  if (changed->inSleepQueue) removeSleeper(changed);
  JIF_CoopTask* const current = currentTask();
  if (suspended) {
    linkAtHead(&lists_[kSuspendedList], changed);
    if (changed == current) schedule();
  } else if (changed != current) {
    linkAtHead(&lists_[changed->priority], changed);
    if (changed->priority > current->priority) schedule();
  }
  return 0;
}

int CoopThreadManagerImpl::suspendFor(float seconds) {
  check(seconds >= 0.0f, "time >= 0.0f", 263);
  JIF_CoopTask* const thread = currentTask();
  if (!thread) return -1;
  check(!thread->suspended, "!thread->suspended_", 264);
  // A time of zero returns at once and does not even yield.
  if (seconds == 0.0f) return 0;
  clock_->sample();
  const uint64_t wakeTime = deadlineAfter(seconds);
  thread->suspended = true;
  // The task is in two places while it sleeps, the suspended list and the sleep queue. Whoever
  // wakes it has to take it out of both, as wakeSleepers and setTaskSuspended do.
  linkAtHead(&lists_[kSuspendedList], thread);
  insertSleeper(thread, wakeTime);
  schedule();
  return 0;
}

// Works from the last sample, so callers sample first. At 1,000,000 ticks a second, 0.5 seconds
// gives now + 500,000.
uint64_t CoopThreadManagerImpl::deadlineAfter(double seconds) const {
  const uint64_t now = clock_->now();
  const double ticks = seconds * static_cast<double>(clock_->frequency());
  // Written as a negation so that a NaN also yields no waiting time, like zero and negative
  // values.
  if (!(ticks > 0.0)) return now;
  // Converting a double too large for uint64_t is undefined, so the limit is tested before the
  // cast. UINT64_MAX then stands for a deadline that is not reached.
  if (ticks >= kFarthestTicks) return UINT64_MAX;
  return now + static_cast<uint64_t>(ticks);
}

// Run lists.

void CoopThreadManagerImpl::linkAtHead(JIF_CoopTask** list, JIF_CoopTask* linked) {
  // The task must be in no list at this point, since its old links are overwritten without being
  // undone. The former head's backLink pointed at the list head and has to move to this task's
  // next field.
  linked->next = *list;
  if (linked->next) linked->next->backLink = &linked->next;
  *list = linked;
  linked->backLink = list;
}

// Walks the whole list to its end. Tail insertion is what lets tasks of equal priority take turns.
void CoopThreadManagerImpl::linkAtTail(JIF_CoopTask** list, JIF_CoopTask* linked) {
  JIF_CoopTask** link = list;
  while (*link) link = &(*link)->next;
  *link = linked;
  linked->backLink = link;
  linked->next = nullptr;
}

// backLink points at the very pointer that refers to the task, be it a list head or the next field
// of the task before it. So the same code serves run lists, the suspended list and event queues
// without knowing which one it is. A task in no list is left alone.
void CoopThreadManagerImpl::unlink(JIF_CoopTask* linked) {
  if (!linked->backLink) return;
  *linked->backLink = linked->next;
  if (linked->next) linked->next->backLink = linked->backLink;
  linked->next = nullptr;
  linked->backLink = nullptr;
}

// The caller must have unlinked the task. It goes to the head, so a woken task runs before those
// already ready at its priority.
void CoopThreadManagerImpl::makeReady(JIF_CoopTask* woken) {
  woken->suspended = false;
  linkAtHead(&lists_[woken->priority], woken);
}

// Looks from 4 down to 1. A ready task of priority 0 is not picked until its priority is raised.
JIF_CoopTask* CoopThreadManagerImpl::nextReadyTask() const {
  for (int priority = kHighestPriority; priority > kLowestPriority; --priority) {
    if (lists_[priority]) return lists_[priority];
  }
  return nullptr;
}

bool CoopThreadManagerImpl::readyAbove(int priority) const {
  for (int higher = priority + 1; higher <= kHighestPriority; ++higher) {
    if (lists_[higher]) return true;
  }
  return false;
}

// Scheduling.

void CoopThreadManagerImpl::yield() {
  // The result does not matter here, since the task gives up its turn anyway; what counts is that
  // callbacks and due sleepers can make tasks ready first.
  poll();
  clock_->sample();
  schedule();
}

void CoopThreadManagerImpl::yieldForRead() {
  JIF_CoopTask* const thread = currentTask();
  thread->awaitsRead = true;
  // Noted before yield, whose own poll may already end a read. If 7 is noted and a callback brings
  // the count to 8, the task can go on at its next turn instead of missing that read.
  thread->readsEndedBefore = readsEnded_;
  readsMayWait_ = true;
  yield();
  // Without this, a later ordinary yield would be passed over as if it waited for a read.
  thread->awaitsRead = false;
}

void CoopThreadManagerImpl::readEnded() { ++readsEnded_; }

int CoopThreadManagerImpl::pollTasks() {
  // Gives up the turn only if a callback returned nonzero or a woken sleeper outranks the current
  // task; otherwise the caller just carries on.
  if (poll()) schedule();
  return 0;
}

int CoopThreadManagerImpl::setIdleMode(int mode) {
  idleMode_ = mode;
  return mode;
}

// The caller decides beforehand what becomes of the current task: left unsuspended, it queues up
// again behind its equals; marked suspended, it is already in the list its waker will look in, or
// has ended.
void CoopThreadManagerImpl::schedule() {
  // poll sets this flag around its callbacks as well, so a callback that signals an event or
  // resumes a task makes it ready without switching tasks in the middle of the callback.
  if (inScheduler_) return;
  inScheduler_ = true;
  JIF_CoopTask* const thread = currentTask();
  thread->runTime += clock_->now() - thread->sliceStart;
  if (!thread->suspended) {
    check(!thread->backLink, "!thread->next_", 318);
    linkAtTail(&lists_[thread->priority], thread);
  }
  // Due sleepers are made ready before the choice, so they compete in this very round. The current
  // task can be among them.
  wakeSleepers();
  JIF_CoopTask* const threadn = waitForReadyTask();
  check(threadn->priority != 0, "threadn->priority_", 343);
  check(!threadn->suspended, "!threadn->suspended_", 344);
  // Keeps the rule that the running task is in no list.
  unlink(threadn);
  currentThread_ = threadn->id;
  threadn->sliceStart = clock_->now();
  // Cleared before the switch, because the flag belongs to the manager and not to the task: the
  // next task would otherwise find every schedule call refused.
  inScheduler_ = false;
  // The current task was picked again, so there is no context to switch.
  if (threadn == thread) return;
  check(threadn->suspended == 0, "threadn->suspended_ == 0", 352);
  // Execution returns here only when this task is picked again, possibly after many others have
  // run.
  switchThread(thread, threadn);
}

JIF_CoopTask* CoopThreadManagerImpl::waitForReadyTask() {
  JIF_CoopTask* const ready = nextReadyTask();
  // readsMayWait_ sends even a task that could go on by the longer way, so that queued reads are
  // started before it runs.
  if (ready && !ready->awaitsRead && !readsMayWait_) return ready;
  return waitForTaskThatCanGoOn();
}

JIF_CoopTask* CoopThreadManagerImpl::waitForTaskThatCanGoOn() {
  for (;;) {
    JIF_CoopTask* const ready = nextReadyTask();
    if (ready && !waitsForRead(ready)) {
      startQueuedReads();
      return ready;
    }
    if (ready) {
      // Its turn passes as its own yield would pass it: it goes to the tail of its list, after a poll.
      unlink(ready);
      // The tail move brings the next task of the same priority to the front. With A waiting for a
      // read and B behind it able to go on, A moves behind B, anyTaskCanGoOn finds B, and the next
      // round picks B without blocking.
      linkAtTail(&lists_[ready->priority], ready);
    }
    // Blocking is allowed only when polling could find nothing new and no task that would be
    // picked can run.
    const bool blocked = mayBlock() && !anyTaskCanGoOn();
    if (blocked) {
      waitWhileIdle();
    } else {
      startQueuedReads();
    }
    poll();
    // JIF_Yield is called only in idle mode 1, and only in a round that neither blocked nor had a
    // ready task before or after its poll. In other modes the loop polls again at once.
    if (!ready && !blocked && idleMode_ == 1 && !nextReadyTask()) JIF_Yield();
  }
}

bool CoopThreadManagerImpl::waitsForRead(const JIF_CoopTask* waiting) const {
  // Any read that ends lets the task go on, not just the one it needs, so callers of yieldForRead
  // test their own condition again in a loop.
  return waiting->awaitsRead && waiting->readsEndedBefore == readsEnded_;
}

// Looks only at the highest list that is not empty. A task of lower priority that could run does
// not count, because the picking loop does not get past that list.
bool CoopThreadManagerImpl::anyTaskCanGoOn() const {
  const JIF_CoopTask* const first = nextReadyTask();
  if (!first) return false;
  for (const JIF_CoopTask* ready = first; ready; ready = ready->next) {
    if (!waitsForRead(ready)) return true;
  }
  return false;
}

// Other callbacks may have work at any time, which only polling finds.
bool CoopThreadManagerImpl::mayBlock() const {
  // Without an idle wait function the scheduler can only poll. With one and no callbacks at all,
  // it may block.
  if (!readWaits_.waitForFinished) return false;
  for (int i = 0; i < pollCallbackCount_; ++i) {
    if (!pollCallbacks_[i].fedByReads) return false;
  }
  return true;
}

void CoopThreadManagerImpl::waitWhileIdle() {
  uint64_t nanoseconds = UINT64_MAX;
  if (sleepQueueSize_ > 0) {
    clock_->sample();
    const uint64_t now = clock_->now();
    // insertSleeper keeps the queue sorted, so the first entry is the earliest.
    const uint64_t due = sleepQueue_[0].wakeTime;
    // Already due: the caller's poll wakes the sleeper right after this returns.
    if (due <= now) return;
    const double wait = static_cast<double>(due - now) * clock_->period() * kNanosecondsPerSecond;
    // Rounded up, so that the wait does not end a fraction before the sleeper is due: 1500.7
    // nanoseconds become 1501. Longer waits than the limit stay unlimited.
    if (wait < kFarthestTicks) nanoseconds = static_cast<uint64_t>(wait) + 1;
  }
  // The wait hands the reads left queued to the worker, or makes them itself.
  readsMayWait_ = false;
  readWaits_.waitForFinished(nanoseconds);
}

void CoopThreadManagerImpl::startQueuedReads() {
  if (!readsMayWait_) return;
  readsMayWait_ = false;
  if (readWaits_.startQueued) readWaits_.startQueued();
}

// Polling and sleeping.

void CoopThreadManagerImpl::addPollCallback(JIF_PollCallback callback, void* data) {
  // There is room for five callbacks; one more ends the process.
  if (pollCallbackCount_ == kMaxPollCallbacks) abort();
  pollCallbacks_[pollCallbackCount_++] = PollEntry{callback, data, false, false};
}

void CoopThreadManagerImpl::addReadPollCallback(JIF_PollCallback callback, void* data) {
  addPollCallback(callback, data);
  // addPollCallback puts the new entry last, so this marks exactly that one.
  pollCallbacks_[pollCallbackCount_ - 1].fedByReads = true;
}

void CoopThreadManagerImpl::removePollCallback(JIF_PollCallback callback, void* data) {
  for (int i = 0; i < pollCallbackCount_; ++i) {
    if (pollCallbacks_[i].callback != callback || pollCallbacks_[i].data != data) continue;
    // Closes the gap and keeps the order in which the remaining callbacks are called.
    memmove(&pollCallbacks_[i], &pollCallbacks_[i + 1], sizeof(PollEntry) * static_cast<size_t>(pollCallbackCount_ - i - 1));
    --pollCallbackCount_;
    return;
  }
}

// True means that the caller should reschedule. A nonzero result ends the round early, so the
// later callbacks and the sleepers wait for the next one.
bool CoopThreadManagerImpl::poll() {
  for (int i = 0; i < pollCallbackCount_; ++i) {
    PollEntry& entry = pollCallbacks_[i];
    // A callback that yields or polls gets here again; the mark keeps it from being entered a
    // second time while it is still running.
    if (entry.busy) continue;
    entry.busy = true;
    // The old value is restored rather than cleared, because the scheduler's own loop polls too
    // and still needs the flag set afterwards.
    const bool wasInScheduler = inScheduler_;
    inScheduler_ = true;
    const int result = entry.callback(entry.data);
    inScheduler_ = wasInScheduler;
    entry.busy = false;
    if (result != 0) return true;
  }
  return wakeSleepers() > currentTask()->priority;
}

int CoopThreadManagerImpl::wakeSleepers() {
  // -1 is below every priority, so a round that wakes nobody never looks like a reason to
  // reschedule.
  int highestWoken = -1;
  if (!sleepQueue_) return highestWoken;
  clock_->sample();
  const uint64_t now = clock_->now();
  while (sleepQueueSize_ > 0 && sleepQueue_[0].wakeTime <= now) {
    JIF_CoopTask* const sleeper = sleepQueue_[0].task;
    removeSleeper(sleeper);
    // The sleeper is in the suspended list or, after a timed wait, in an event's queue. It has to
    // leave that list before makeReady links it anew.
    unlink(sleeper);
    makeReady(sleeper);
    if (sleeper->priority > highestWoken) highestWoken = sleeper->priority;
  }
  return highestWoken;
}

void CoopThreadManagerImpl::insertSleeper(JIF_CoopTask* sleeper, uint64_t wakeTime) {
  if (sleepQueueSize_ == sleepQueueCapacity_) {
    const int capacity = sleepQueue_ ? sleepQueueCapacity_ * 2 : kFirstSleepQueueCapacity;
    if (!growTable(&sleepQueue_, &sleepQueueCapacity_, capacity)) {
      JfAssert__("the sleep queue of the cooperative tasks could not grow", __FILE__, __LINE__);
    }
  }
  // Keeps the queue sorted by wake time, with equal times in order of arrival. Into 100, 200, 200
  // a new 200 goes to position 3, and a new 150 would go to position 1.
  int position = 0;
  while (position < sleepQueueSize_ && sleepQueue_[position].wakeTime <= wakeTime) ++position;
  memmove(&sleepQueue_[position + 1], &sleepQueue_[position],
          sizeof(SleepEntry) * static_cast<size_t>(sleepQueueSize_ - position));
  sleepQueue_[position] = SleepEntry{sleeper, wakeTime};
  ++sleepQueueSize_;
  sleeper->inSleepQueue = true;
}

void CoopThreadManagerImpl::removeSleeper(JIF_CoopTask* sleeper) {
  int i = 0;
  while (i < sleepQueueSize_ && sleepQueue_[i].task != sleeper) ++i;
  check(i < sleepQueueSize_, "i < sleepQueueSize_", 779);
  memmove(&sleepQueue_[i], &sleepQueue_[i + 1], sizeof(SleepEntry) * static_cast<size_t>(sleepQueueSize_ - i - 1));
  --sleepQueueSize_;
  sleeper->inSleepQueue = false;
}

// Task-local storage.

void* CoopThreadManagerImpl::localValue(int key) const {
  check(currentTask() != nullptr, "threads_[currentThread_]", 550);
  // The key indexes the task's array directly, so it has to be from 0 to 31. Records start zeroed,
  // so a value not yet set reads as null.
  return currentTask()->local[key];
}

void* CoopThreadManagerImpl::setLocalValue(int key, void* value) {
  currentTask()->local[key] = value;
  return value;
}

// Events.

JIF_CoopEvent* CoopThreadManagerImpl::event(int eventId) const {
  // Slot 0 is never given out, so neither 0 nor the -1 of a failed createEvent names an event.
  if (eventId < 1 || eventId >= eventCapacity_) return nullptr;
  return events_[eventId];
}

int CoopThreadManagerImpl::freeEventSlot() {
  for (int slot = 1; slot < eventCapacity_; ++slot) {
    if (!events_[slot]) return slot;
  }
  // Growing from 20 gives slot 20 and capacity 40; growing from no table gives slot 1 and capacity
  // 10.
  const int slot = eventCapacity_ > 0 ? eventCapacity_ : 1;
  const int capacity = eventCapacity_ > 0 ? eventCapacity_ * 2 : kEventCapacityFromNone;
  if (!growTable(&events_, &eventCapacity_, capacity)) return -1;
  return slot;
}

int CoopThreadManagerImpl::createEvent(bool manualReset, bool initiallySignalled) {
  const int slot = freeEventSlot();
  if (slot < 0) return -1;
  JIF_CoopEvent* const created = static_cast<JIF_CoopEvent*>(calloc(1, sizeof(JIF_CoopEvent)));
  if (!created) return -1;
  created->manualReset = manualReset;
  created->signalled = initiallySignalled;
  created->id = slot;
  events_[slot] = created;
  return slot;
}

int CoopThreadManagerImpl::wakeFromEvent(JIF_CoopEvent* signalled) {
  // The queue must not be empty. Its head is the task that began waiting last.
  JIF_CoopTask* const waiter = signalled->queue;
  // A timed waiter is in the sleep queue too, and leaving it there would wake it a second time at
  // its deadline.
  if (waiter->inSleepQueue) removeSleeper(waiter);
  unlink(waiter);
  makeReady(waiter);
  return waiter->priority;
}

void CoopThreadManagerImpl::setEvent(int eventId) {
  JIF_CoopEvent* const signalled = event(eventId);
  if (!signalled || signalled->signalled) return;
  // The signal stays set until a waiter takes it, even when a task is woken below. For an
  // auto-reset event, the wait functions clear it once the task runs.
  signalled->signalled = true;
  int highestWoken = -1;
  while (signalled->queue) {
    const int woken = wakeFromEvent(signalled);
    if (woken > highestWoken) highestWoken = woken;
    // An auto-reset event wakes one waiter, a manual one empties the queue.
    if (!signalled->manualReset) break;
  }
  // A woken task of equal or lower priority only becomes ready, and the caller keeps running.
  if (highestWoken > currentTask()->priority) {
    clock_->sample();
    schedule();
  }
}

void CoopThreadManagerImpl::resetEvent(int eventId) {
  if (JIF_CoopEvent* const reset = event(eventId)) reset->signalled = false;
}

void CoopThreadManagerImpl::waitEvent(int eventId) {
  JIF_CoopEvent* const awaited = event(eventId);
  if (!awaited) return;
  // Tested again after each wake: another task may have taken the signal before this one got its
  // turn, or setTaskSuspended may have resumed it without any signal.
  while (!awaited->signalled) {
    JIF_CoopTask* const thread = currentTask();
    check(!thread->suspended, "!thread->suspended_", 655);
    // Queued at the event instead of in the suspended list, since setEvent looks for its waiters
    // there.
    linkAtHead(&awaited->queue, thread);
    thread->suspended = true;
    clock_->sample();
    schedule();
  }
  if (!awaited->manualReset) awaited->signalled = false;
}

int CoopThreadManagerImpl::waitEventTimed(int eventId, double seconds) {
  JIF_CoopEvent* const awaited = event(eventId);
  if (!awaited) return 0;
  clock_->sample();
  const uint64_t deadline = deadlineAfter(seconds);
  // A zero or negative time makes the deadline equal to now, so the loop is skipped and the call
  // merely tests the event.
  while (!awaited->signalled && clock_->now() < deadline) {
    JIF_CoopTask* const thread = currentTask();
    check(!thread->suspended, "!thread->suspended_", 680);
    linkAtHead(&awaited->queue, thread);
    // The task now waits in both the event's queue and the sleep queue, and whichever wakes it
    // first removes it from the other.
    insertSleeper(thread, deadline);
    thread->suspended = true;
    schedule();
  }
  // The signal decides, not the clock: an event found signalled after the deadline still counts as
  // a success. An unknown event gives 0, like a timeout.
  if (!awaited->signalled) return 0;
  if (!awaited->manualReset) awaited->signalled = false;
  return 1;
}

void CoopThreadManagerImpl::destroyEvent(int eventId) {
  JIF_CoopEvent* const destroyed = event(eventId);
  if (!destroyed) return;
  // A task still queued would hold a backLink into the freed event.
  check(destroyed->queue == nullptr, "e->queue_ == 0", 643);
  events_[eventId] = nullptr;
  free(destroyed);
}

// Fibres.

namespace {

struct FiberTask : JIF_CoopTask {
  CoopThreadManagerFiber* owner;
  CoopContext* fiber;
};

// The cast holds because adoptThread and createThread both allocate a FiberTask for every record
// they return.
FiberTask* fiberTask(JIF_CoopTask* task) { return static_cast<FiberTask*>(task); }

}  // namespace

CoopThreadManagerFiber::CoopThreadManagerFiber() : ending_(nullptr), leftContext_(nullptr) {}

CoopThreadManagerFiber::~CoopThreadManagerFiber() = default;

JIF_CoopTask* CoopThreadManagerFiber::adoptThread(void*) {
  // Zeroed memory is a valid starting state: not suspended, not ended, in no list and without
  // local values.
  FiberTask* const adopted = static_cast<FiberTask*>(calloc(1, sizeof(FiberTask)));
  if (!adopted) return nullptr;
  adopted->owner = this;
  adopted->fiber = adoptCoopContext();
  if (!adopted->fiber) {
    free(adopted);
    return nullptr;
  }
  return adopted;
}

JIF_CoopTask* CoopThreadManagerFiber::createThread() {
  FiberTask* const created = static_cast<FiberTask*>(calloc(1, sizeof(FiberTask)));
  if (!created) return nullptr;
  created->owner = this;
  // The record is the argument of startTask, which finds the manager through its owner field, so
  // owner is set first.
  created->fiber = createCoopContext(kDefaultStackSize, &CoopThreadManagerFiber::startTask, created);
  if (!created->fiber) {
    free(created);
    return nullptr;
  }
  return created;
}

void CoopThreadManagerFiber::destroyThread(JIF_CoopTask* task) {
  FiberTask* const destroyed = fiberTask(task);
  // The context is already gone if the task left through endTask. It is still here if the signal
  // of the end event switched straight to a waiter of higher priority.
  if (destroyed->fiber) destroyCoopContext(destroyed->fiber);
  free(destroyed);
}

void CoopThreadManagerFiber::switchThread(JIF_CoopTask* from, JIF_CoopTask* to) {
  FiberTask* const leaving = fiberTask(from);
  CoopContext* const target = fiberTask(to)->fiber;
  // An ending task cannot free the stack it is running on. Its context moves from the record to
  // leftContext_, so that destroyThread does not free it again, and whichever context runs next
  // destroys it.
  if (from == ending_) {
    ending_ = nullptr;
    leftContext_ = leaving->fiber;
    leaving->fiber = nullptr;
    leaveCoopContext(leftContext_, target);
  }
  switchCoopContext(leaving->fiber, target);
  // Runs once this task is switched back to, perhaps by a task that has just ended.
  releaseLeftContext();
}

void CoopThreadManagerFiber::startTask(void* task) {
  FiberTask* const started = static_cast<FiberTask*>(task);
  CoopThreadManagerFiber* const manager = started->owner;
  // A first run enters here and not behind the switch in switchThread, so it has to release the
  // context of an ended task itself.
  manager->releaseLeftContext();
  manager->runTask(started);
  manager->endTask(started);
}

void CoopThreadManagerFiber::endTask(JIF_CoopTask* task) {
  // An ended task is suspended for good: the scheduler leaves its context and never comes back to it.
  ending_ = task;
  schedule();
  // schedule does not return to a suspended task that nobody resumes; this upholds the promise not
  // to return.
  abort();
}

void CoopThreadManagerFiber::releaseLeftContext() {
  if (!leftContext_) return;
  destroyCoopContext(leftContext_);
  leftContext_ = nullptr;
}
