// The world's loader: the queue task, embedded in the world, that brings stored objects into memory in the
// background in short runs. It is named "loadtask" and keeps the memory headroom it may use beyond the
// store's allowance. Until it has requests a run finds nothing to do and suspends the task, unless the
// queue task's no-suspend flag is set; posting resumes it.
#pragma once

#include <cstdint>

#include "jkflow/queue_task.h"
#include "jkworld/export.h"

class JKWORLD_API JtLoadTask : public JtQueueTask {
 public:
  static constexpr unsigned int kDefaultHeadroom = 0x80000;

  JtLoadTask() : JtQueueTask(true), headroom_(0) {}
  ~JtLoadTask() override;

  unsigned int headroom() const { return headroom_; }
  void headroom(unsigned int bytes) { headroom_ = bytes; }

  const char* taskName() const override { return "loadtask"; }

 protected:
  void service() override;

 private:
  uint32_t headroom_;
};
