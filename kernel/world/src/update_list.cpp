#include "jkworld/update_list.h"

#include "jkworld/mover.h"
#include "jkworld/world_class.h"

JtUpdateList::JtUpdateList() : current_(0), flattened_(0) {}

JtUpdateList::~JtUpdateList() { empty(); }

void JtUpdateList::add(JFastMaths::MatrixHandle parent, JtStorableBase* object) {
  const bool mover = jtIsExactly<JtMover>(*object);
  append(parent, mover).object = JtProtectorBase(object);
  if (!flattened_ && mover) pins_.add(JtProtector<JtMover>(static_cast<JtMover*>(object)));
}

// The entries leave the queue before their pins are dropped, as in pop; the storage is kept when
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
