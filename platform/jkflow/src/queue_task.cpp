/*
 * Runs a virtual body in a loop inside one cooperative task. The start creates the task, whose
 * entry hands control to the loop; a stop sets a flag that the loop tests around each run, then
 * waits for the end unless the task is stopping itself. The task id doubles as the mark that the
 * task runs.
 */
#include "jkflow/queue_task.h"

#include "jsys/coop.h"

namespace {

const int kCreatedPriority = 3;

}  // namespace

JtQueueTask::JtQueueTask(bool flag)
    : taskId_(-1), priority_(kCreatedPriority), flag_(flag), noSuspend_(false), stopping_(false), stoppedItself_(false) {}

JtQueueTask::~JtQueueTask() { stop(); }

bool JtQueueTask::start() {
  if (running()) return false;
  taskStart();
  stopping_ = false;
  stoppedItself_ = false;
  int id = -1;
  if (JIF_CreateTaskCoop(&JtQueueTask::entry, this, &id) != 0) return false;
  taskId_ = id;
  JIF_SetTaskPriority(taskId_, priority_);
  return true;
}

bool JtQueueTask::stop() {
  if (!running()) return false;
  // Set before the task is resumed below, so that the loop ends after the current run instead of
  // beginning another.
  stopping_ = true;
  taskStop();
  if (JIF_CurrentTaskIdCoop() == taskId_) {
    // Waiting for itself would never end, so the loop clears the id on its way out.
    stoppedItself_ = true;
    return true;
  }
  const int id = taskId_;
  if (JIF_TaskSuspended(id)) JIF_SetTaskSuspended(id, 0);
  JIF_WaitTaskCoop(id);
  taskId_ = -1;
  return true;
}

void JtQueueTask::priority(int value) {
  priority_ = value;
  if (running()) JIF_SetTaskPriority(taskId_, value);
}

int JtQueueTask::entry(void* task) {
  static_cast<JtQueueTask*>(task)->loop();
  return 0;
}

void JtQueueTask::loop() {
  taskInit();
  while (!stopping_) {
    service();
    runTime_ = Utils::Time(JIF_CurrentTaskTimeCoop(), JIF_ZeroBasedTimeFrequency());
    if (!stopping_) JIF_YieldCoop();
  }
  taskExit();
  // Nobody waits for a task that stopped itself: it is gone once its entry returns.
  if (stoppedItself_) taskId_ = -1;
}
