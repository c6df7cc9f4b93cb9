#include "jkworld/update_list.h"

#include "jkworld/mover.h"
#include "jkworld/world_class.h"

JtUpdateList::JtUpdateList() : current_(0), flattened_(0) {}

JtUpdateList::~JtUpdateList() { empty(); }

void JtUpdateList::add(JFastMaths::MatrixHandle parent, JtStorableBase* object) {
  Queue& queue = queues_[1 - current_];
  JtUpdateEntry* entry = new JtUpdateEntry{JtProtectorBase(object), parent, nullptr};
  *queue.tail = entry;
  queue.tail = &entry->next;
  if (!flattened_ && jtIsExactly<JtMover>(*object)) pins_.add(JtProtector<JtMover>(static_cast<JtMover*>(object)));
}

void JtUpdateList::pop() {
  Queue& queue = queues_[current_];
  JtUpdateEntry* entry = queue.head;
  if (!entry) return;
  queue.head = entry->next;
  if (!queue.head) queue.tail = &queue.head;
  delete entry;
}

void JtUpdateList::drain(Queue& queue) {
  while (queue.head) {
    JtUpdateEntry* entry = queue.head;
    queue.head = entry->next;
    delete entry;
  }
  queue.tail = &queue.head;
}

void JtUpdateList::empty() {
  drain(queues_[0]);
  drain(queues_[1]);
  pins_.clear();
  flattened_ = 0;
}

unsigned int JtUpdateList::queued(unsigned int queue) const {
  unsigned int count = 0;
  for (const JtUpdateEntry* entry = queues_[queue & 1].head; entry; entry = entry->next) ++count;
  return count;
}
