// The cooperative scheduler: the task and event tables, one run list per priority and one of suspended tasks,
// the sleep queue and the poll callbacks. All of it belongs to the host thread and takes no locks. When no task
// can go on, it blocks in its idle wait until a read finishes or the next sleeper is due.
#pragma once

#include <stdint.h>

#include "common/clock.h"
#include "jsys/coop.h"

struct JIF_CoopTask {
  JIF_CoopTaskEntry entry;
  void* argument;
  uint64_t runTime;
  uint64_t sliceStart;
  int priority;
  int id;
  bool suspended;
  bool inSleepQueue;
  bool ended;
  // The task yielded for a read: it is passed over until a read ends after readsEndedBefore.
  bool awaitsRead;
  uint64_t readsEndedBefore;
  int endEvent;
  // The list the task is in: the next task, and the link that points at this task (null when in no list).
  JIF_CoopTask* next;
  JIF_CoopTask** backLink;
  void* local[32];
};

struct JIF_CoopEvent {
  bool manualReset;
  bool signalled;
  int id;
  // The waiting tasks, the one that began waiting last first.
  JIF_CoopTask* queue;
};

// The scheduler's hold on the reads of files.
struct CoopReadWaits {
  // Blocks the host thread until a finished read waits for delivery or the nanoseconds have passed (UINT64_MAX:
  // no limit). It may make a queued read itself meanwhile.
  void (*waitForFinished)(uint64_t nanoseconds);
  // Hands the reads left queued to the I/O worker.
  void (*startQueued)();
};

class CoopThreadManagerImpl {
public:
  static constexpr int kLowestPriority = 0;
  static constexpr int kCreatedPriority = 3;
  static constexpr int kHighestPriority = 4;
  static constexpr int kLocalKeys = 32;
  static constexpr int kMaxPollCallbacks = 5;

  virtual ~CoopThreadManagerImpl();
  // Hosts the tasks on the calling thread: the tables, and that thread as the current task 0. False when out of
  // memory.
  bool host(void* parameter);
  void setReadWaits(const CoopReadWaits& waits);

  int createTask(JIF_CoopTaskEntry entry, void* argument, int* taskId);
  int waitTask(int taskId);
  int currentTaskId() const;
  uint64_t currentTaskTime();
  int taskPriority(int taskId) const;
  int setTaskPriority(int taskId, int priority);
  int taskSuspended(int taskId) const;
  int setTaskSuspended(int taskId, bool suspended);
  int suspendFor(float seconds);
  void yield();
  // Yields as yield does, for a task that cannot go on before a read ends: the scheduler passes it over, as if
  // it yielded again at each of its turns, until one has ended.
  void yieldForRead();
  // A read has ended (finished, failed or cancelled).
  void readEnded();
  int pollTasks();
  int setIdleMode(int mode);
  void addPollCallback(JIF_PollCallback callback, void* data);
  // A poll callback that has work only when a read has finished: while every callback is such a one, the
  // scheduler may block for reads instead of polling.
  void addReadPollCallback(JIF_PollCallback callback, void* data);
  void removePollCallback(JIF_PollCallback callback, void* data);

  // The current task's value of a key below kLocalKeys (keys are handed out process-wide, outside the tasks).
  void* localValue(int key) const;
  void* setLocalValue(int key, void* value);

  int createEvent(bool manualReset, bool initiallySignalled);
  void setEvent(int eventId);
  void resetEvent(int eventId);
  void waitEvent(int eventId);
  int waitEventTimed(int eventId, double seconds);
  void destroyEvent(int eventId);

protected:
  CoopThreadManagerImpl();

  // A task record whose context is the calling thread itself.
  virtual JIF_CoopTask* adoptThread(void* parameter) = 0;
  // A task record with a new context that runs runTask when first switched to.
  virtual JIF_CoopTask* createThread() = 0;
  // Deletes the task's context and frees its record.
  virtual void destroyThread(JIF_CoopTask* task) = 0;
  // Switches execution to the context of to.
  virtual void switchThread(JIF_CoopTask* from, JIF_CoopTask* to) = 0;

  // Runs a created task's entry, then marks the task suspended and ended and signals its end event.
  void runTask(JIF_CoopTask* task);
  // Picks the next task and switches to it; returns when the caller is picked again.
  void schedule();

private:
  struct SleepEntry {
    JIF_CoopTask* task;
    uint64_t wakeTime;
  };
  struct PollEntry {
    JIF_PollCallback callback;
    void* data;
    bool busy;
    bool fedByReads;
  };

  JIF_CoopTask* task(int taskId) const;
  JIF_CoopTask* currentTask() const;
  JIF_CoopEvent* event(int eventId) const;
  int freeTaskSlot();
  int freeEventSlot();
  // The last sample plus that many seconds in ticks; no time for a negative one.
  uint64_t deadlineAfter(double seconds) const;

  void linkAtHead(JIF_CoopTask** list, JIF_CoopTask* task);
  void linkAtTail(JIF_CoopTask** list, JIF_CoopTask* task);
  static void unlink(JIF_CoopTask* task);
  void makeReady(JIF_CoopTask* task);
  JIF_CoopTask* nextReadyTask() const;
  // Polls until a task of priority 1 or more is ready and not waiting for a read, and returns it.
  JIF_CoopTask* waitForReadyTask();
  // The same, once the first ready task waits for a read, none is ready or reads may be left queued.
  JIF_CoopTask* waitForTaskThatCanGoOn();
  bool waitsForRead(const JIF_CoopTask* task) const;
  // A task that would be picked can go on: the first ready priority has one not waiting for a read.
  bool anyTaskCanGoOn() const;
  bool mayBlock() const;
  // Blocks until a read finishes or the earliest sleeper is due.
  void waitWhileIdle();
  // Before other work goes on, the reads left queued by a task that yielded for a read are begun.
  void startQueuedReads();
  bool readyAbove(int priority) const;
  int wakeFromEvent(JIF_CoopEvent* event);

  bool poll();
  int wakeSleepers();
  void insertSleeper(JIF_CoopTask* task, uint64_t wakeTime);
  void removeSleeper(JIF_CoopTask* task);

  int currentThread_;
  SysClock* clock_;
  int threadCapacity_;
  JIF_CoopTask** threads_;
  // Heads of the run lists of priorities 0 to 4, then of the suspended list.
  JIF_CoopTask* lists_[kHighestPriority + 2];
  int sleepQueueSize_;
  int sleepQueueCapacity_;
  SleepEntry* sleepQueue_;
  bool inScheduler_;
  int pollCallbackCount_;
  PollEntry pollCallbacks_[kMaxPollCallbacks];
  int idleMode_;
  CoopReadWaits readWaits_;
  // A task has yielded for a read since the reads left queued were last begun.
  bool readsMayWait_;
  uint64_t readsEnded_;
  int eventCapacity_;
  JIF_CoopEvent** events_;
};

// The scheduler on fibres: contexts with a stack of their own. A task that ends gives back its stack as soon as
// execution has left it, whether or not anyone waits for the task.
class CoopThreadManagerFiber final : public CoopThreadManagerImpl {
public:
  CoopThreadManagerFiber();
  ~CoopThreadManagerFiber() override;

protected:
  JIF_CoopTask* adoptThread(void* parameter) override;
  JIF_CoopTask* createThread() override;
  void destroyThread(JIF_CoopTask* task) override;
  void switchThread(JIF_CoopTask* from, JIF_CoopTask* to) override;

private:
  static void startTask(void* task);
  [[noreturn]] void endTask(JIF_CoopTask* task);
  void releaseLeftContext();

  // The task whose entry has returned and whose context is leaving for good.
  JIF_CoopTask* ending_;
  // The context of an ended task, left and waiting to be freed by the next context that runs.
  struct CoopContext* leftContext_;
};
