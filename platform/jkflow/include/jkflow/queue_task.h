// A queue task: a cooperative task whose body is a virtual run called again after every run, with a yield
// to the other tasks in between, until the task is stopped. A run may suspend its own task and is resumed
// where it stopped when someone resumes the task. The task records the priority it was given (applied when
// it starts), a flag that tells a run not to suspend itself, and the time it has run.
#pragma once

#include "jkflow/export.h"
#include "jutils/time.h"

class JKFLOW_API JtQueueTask {
 public:
  // `flag` is kept for the derived task (the world's loader passes true).
  explicit JtQueueTask(bool flag);
  // A task is one cooperative task of the scheduler: it is not copied.
  JtQueueTask(const JtQueueTask&) = delete;
  JtQueueTask& operator=(const JtQueueTask&) = delete;
  // Stops the task. A derived task whose run uses its own members stops it in its own destructor.
  virtual ~JtQueueTask();

  // Creates and starts the cooperative task at the recorded priority. False when it runs already or the
  // scheduler could not make it.
  bool start();
  // Ends the loop after the run in progress; from another task, resumes a suspended task and waits until it
  // has ended. False when the task does not run.
  bool stop();

  // Records the priority and gives it to the running task.
  void priority(int value);
  int priority() const { return priority_; }
  // The cooperative task's id; -1 while the task does not run.
  int taskId() const { return taskId_; }
  bool running() const { return taskId_ >= 0; }
  bool flag() const { return flag_; }
  bool noSuspend() const { return noSuspend_; }
  void noSuspend(bool value) { noSuspend_ = value; }
  // The time the task has run, added up after every run.
  const Utils::Time& runTime() const { return runTime_; }

 protected:
  // One run of the task's body.
  virtual void service() = 0;
  virtual const char* taskName() const = 0;
  // Called by start before the task is made, at the task's beginning and end, and by stop.
  virtual void taskStart() {}
  virtual void taskInit() {}
  virtual void taskExit() {}
  virtual void taskStop() {}

 private:
  static int entry(void* task);
  void loop();

  int taskId_;
  int priority_;
  bool flag_;
  bool noSuspend_;
  bool stopping_;
  bool stoppedItself_;
  Utils::Time runTime_;
};
