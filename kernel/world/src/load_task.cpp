#include "jkworld/load_task.h"

#include "jsys/coop.h"

JtLoadTask::~JtLoadTask() { stop(); }

void JtLoadTask::service() {
  if (!noSuspend()) JIF_SetTaskSuspended(taskId(), 1);
}
