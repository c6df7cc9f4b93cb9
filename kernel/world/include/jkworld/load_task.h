// The world's loader: the queue task, embedded in the world, that brings stored objects into memory in the
// background in short runs. Requests wait in a leftist heap, first the lowest class, then the lowest
// priority, then the order in which they were posted (a request put back keeps its place). A run carries out at most one request that really loads
// something, or ten that find their target in memory; it writes the letter of each loading request into a
// short trace. An urgent request raises the task's priority until the first ordinary one is reached. With
// nothing queued a run suspends the task, unless the queue task's no-suspend flag is set; posting resumes
// it. Until the task is started requests are dropped.
#pragma once

#include <cstdint>

#include "jkflow/queue_task.h"
#include "jkworld/export.h"
#include "jutils/object.h"

class JtLoadObject;

class JKWORLD_API JtLoadTask : public JtQueueTask {
 public:
  static constexpr unsigned int kDefaultHeadroom = 0x80000;
  static constexpr unsigned int kTraceCapacity = 31;
  // Requests that find their target in memory, at most, in one run.
  static constexpr unsigned int kCheapAnswersPerRun = 10;

  JtLoadTask() : JtQueueTask(true) {}
  // Releases the queued requests, then stops the task.
  ~JtLoadTask() override;

  unsigned int headroom() const { return headroom_; }
  void headroom(unsigned int bytes) { headroom_ = bytes; }
  bool started() const { return started_; }
  void started(bool value) { started_ = value; }
  bool urgent() const { return urgent_; }

  // Queues the request (counted once more) and resumes the task; a task not started drops it.
  void post(JtLoadObject* request);
  // Releases every queued request unexecuted.
  void flush();
  unsigned int queued() const { return queued_; }
  // The request that runs next; null when none is queued.
  const JtLoadObject* first() const { return root_ ? root_->request.get() : nullptr; }
  // Whether the store is past its allowance: headroom + overflow + low watermark - allocated < 0.
  bool memoryExhausted() const;
  // The letters written since the last read, ended at the trace length; the written count starts again.
  const char* readTrace();

  const char* taskName() const override { return "loadtask"; }
  // One run of the task.
  void service() override;

 private:
  struct Node {
    Utils::Ref<JtLoadObject> request;
    // The posting's place among requests of equal keys.
    uint32_t order = 0;
    Node* left = nullptr;
    Node* right = nullptr;
    uint32_t rank = 0;
  };

  static bool runsFirst(const Node& node, const Node& other);
  static Node* merge(Node* into, Node* other);
  static uint32_t rankOf(const Node* node) { return node ? node->rank + 1 : 0; }
  Utils::Ref<JtLoadObject> takeFirst();
  void enqueue(const Utils::Ref<JtLoadObject>& request, uint32_t order);
  void setTaskPriority(int value);
  // Carries out one request; whether the run ends with it.
  bool serve(JtLoadObject& request, unsigned int& cheapAnswers);
  void trace(const JtLoadObject& request);

  uint32_t queued_ = 0;
  Node* root_ = nullptr;
  uint32_t posted_ = 0;
  // The place of the request taken last, kept for a put-back.
  uint32_t takenOrder_ = 0;
  char trace_[kTraceCapacity + 1] = {};
  uint16_t traceLength_ = 0;
  uint16_t written_ = 0;
  uint32_t headroom_ = 0;
  bool started_ = false;
  bool urgent_ = false;
};
