#include "jkworld/update_list.h"

#include "jkworld/mover.h"
#include "jkworld/world_class.h"

JtUpdateList::JtUpdateList() : current_(0), flattened_(0) {}

JtUpdateList::~JtUpdateList() { empty(); }

JtUpdateEntry& JtUpdateList::append(JFastMaths::MatrixHandle parent, bool mover) {
  std::vector<JtUpdateEntry>& entries = queues_[1 - current_].entries;
  entries.push_back(JtUpdateEntry{JtProtectorBase(), parent, mover});
  return entries.back();
}

void JtUpdateList::add(JFastMaths::MatrixHandle parent, JtStorableBase* object) {
  const bool mover = jtIsExactly<JtMover>(*object);
  append(parent, mover).object = JtProtectorBase(object);
  if (!flattened_ && mover) pins_.add(JtProtector<JtMover>(static_cast<JtMover*>(object)));
}

void JtUpdateList::keep(JFastMaths::MatrixHandle parent, JtStorableBase* object) {
  Queue& queue = queues_[current_];
  if (!flattened_ || queue.head >= queue.entries.size() || *queue.entries[queue.head].object != object) {
    add(parent, object);
    return;
  }
  // The front entry's pin is handed over as it stands: neither entry counts it again.
  JtUpdateEntry& held = queue.entries[queue.head];
  append(parent, held.mover).object.setRef(object);
  held.object.setRef(nullptr);
}

// The pin is dropped once the queue is consistent again: the release may delete the object, and with it
// reach this list.
void JtUpdateList::pop() {
  Queue& queue = queues_[current_];
  if (queue.head >= queue.entries.size()) return;
  JtProtectorBase released;
  JtProtectorBase& held = queue.entries[queue.head++].object;
  released.setRef(*held);
  held.setRef(nullptr);
  if (queue.head == queue.entries.size()) {
    queue.entries.clear();
    queue.head = 0;
  }
}

// The entries leave the queue before their pins are dropped, for the same reason; the storage is kept when
// nothing was queued meanwhile.
void JtUpdateList::drain(Queue& queue) {
  std::vector<JtUpdateEntry> taken;
  taken.swap(queue.entries);
  const std::size_t first = queue.head;
  queue.head = 0;
  for (std::size_t i = first; i < taken.size(); ++i) taken[i].object.invalidate();
  taken.clear();
  if (queue.entries.empty()) queue.entries.swap(taken);
}

void JtUpdateList::empty() {
  drain(queues_[0]);
  drain(queues_[1]);
  pins_.clear();
  flattened_ = 0;
}

unsigned int JtUpdateList::queued(unsigned int queue) const {
  const Queue& counted = queues_[queue & 1];
  return static_cast<unsigned int>(counted.entries.size() - counted.head);
}
