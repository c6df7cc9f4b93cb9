/*
 * Queues load requests in a leftist heap and serves them from a cooperative task. A post files the
 * request and wakes the task; service then takes requests off the top one by one and lets serve
 * decide whether the run goes on. A run ends when a request did its work, when enough cheap
 * answers were given, when memory is short after urgent work, or when the heap is empty and the
 * task suspends itself.
 */
#include "jkworld/load_task.h"

#include "jkstore/store_manager.h"
#include "jkworld/load_object.h"
#include "jsys/coop.h"

namespace {

const int kUrgentPriority = 4;
const int kBackgroundPriority = 2;

}  // namespace

JtLoadTask::~JtLoadTask() {
  flush();
  stop();
}

// Equal keys go by posting: a leftist heap alone would not keep their order.
bool JtLoadTask::runsFirst(const Node& node, const Node& other) {
  const int answer = node.request->compare(*other.request);
  // The unsigned difference survives the wrap of the posting counter: order 0xFFFFFFFF against 0
  // gives 0xFFFFFFFF, so the older request still runs first.
  return answer > 0 || (answer == 0 && node.order - other.order >= 0x80000000u);
}

// Walks the right spines, the node whose request runs first on top, then keeps the higher rank on the left
// on the way back up.
JtLoadTask::Node* JtLoadTask::merge(Node* into, Node* other) {
  if (!into) return other;
  if (!other) return into;
  if (!runsFirst(*into, *other)) std::swap(into, other);
  into->right = merge(into->right, other);
  if (rankOf(into->left) < rankOf(into->right)) std::swap(into->left, into->right);
  // A node without a right child has rank 0. The swap above keeps the right spine the short one,
  // which bounds the depth of the recursion.
  into->rank = into->right ? into->right->rank + 1 : 0;
  return into;
}

void JtLoadTask::enqueue(const Utils::Ref<JtLoadObject>& request, uint32_t order) {
  Node* node = new Node;
  node->request = request;
  node->order = order;
  root_ = merge(root_, node);
  ++queued_;
}

Utils::Ref<JtLoadObject> JtLoadTask::takeFirst() {
  if (!root_) return Utils::Ref<JtLoadObject>();
  Node* first = root_;
  root_ = merge(first->left, first->right);
  --queued_;
  // Kept so that serve can put the request back at its old place among equals.
  takenOrder_ = first->order;
  Utils::Ref<JtLoadObject> request = std::move(first->request);
  delete first;
  return request;
}

void JtLoadTask::post(JtLoadObject* request) {
  if (!started_ || !request) return;
  enqueue(Utils::Ref<JtLoadObject>(request), posted_++);
  if (request->pClass() == JtLoadObject::kUrgent) {
    urgent_ = true;
    setTaskPriority(kUrgentPriority);
  }
  if (running()) JIF_SetTaskSuspended(taskId(), 0);
}

void JtLoadTask::flush() {
  while (root_) takeFirst();
}

bool JtLoadTask::memoryExhausted() const {
  const JtStoreManager& store = JtStoreManager::theStoreManager();
  // Signed 64-bit sums let the result go below zero: headroom 10, overflow 20 and watermark 50
  // against 100 allocated leave -20, which counts as exhausted.
  const int64_t left = static_cast<int64_t>(headroom_) + store.overflow() + store.lowWatermark() -
                       static_cast<int64_t>(store.memoryAllocated());
  return left < 0;
}

const char* JtLoadTask::readTrace() {
  trace_[traceLength_] = 0;
  // The text stays readable until the next service run, which cuts the length back to this count.
  written_ = 0;
  return trace_;
}

void JtLoadTask::setTaskPriority(int value) {
  if (running()) JIF_SetTaskPriority(taskId(), value);
}

void JtLoadTask::service() {
  Utils::Ref<JtLoadObject> current;
  unsigned int cheapAnswers = 0;
  for (;;) {
    if (started_) current = takeFirst();
    if (traceLength_ > written_) traceLength_ = written_;
    if (!current) {
      if (!noSuspend() && running()) JIF_SetTaskSuspended(taskId(), 1);
      return;
    }
    if (serve(*current, cheapAnswers)) return;
  }
}

bool JtLoadTask::serve(JtLoadObject& request, unsigned int& cheapAnswers) {
  // The first request less pressing than urgent ends the urgent phase and lowers the task again.
  if (urgent_ && request.pClass() > JtLoadObject::kUrgent) {
    urgent_ = false;
    setTaskPriority(kBackgroundPriority);
    if (memoryExhausted()) {
      enqueue(Utils::Ref<JtLoadObject>(&request), takenOrder_);
      JIF_YieldCoop();
      return true;
    }
  }
  // Expired requests are only cleaned up and do not count towards the limit on cheap answers.
  if (request.expired()) {
    request.cleanup();
    JIF_PollTasks();
    return false;
  }
  if (request.execute()) {
    trace(request);
    return true;
  }
  if (++cheapAnswers >= kCheapAnswersPerRun) return true;
  JIF_PollTasks();
  return false;
}

void JtLoadTask::trace(const JtLoadObject& request) {
  // Once full, the trace drops further letters until readTrace resets the count.
  if (written_ >= kTraceCapacity) return;
  const char letter = request.toChar();
  if (letter == 0) return;
  trace_[written_++] = letter;
  traceLength_ = written_;
}
