// The update list of a cell: two queues of the movers and bodies to update, one drained this frame while
// the objects that stay active queue themselves on the other for the next. Each entry pins its object and
// carries the world matrix handle of the object's parent mover. The update state is what one drain of the
// list hands from a mover to the bodies that follow it.
#pragma once

#include <cstdint>
#include <vector>

#include "jkstore/oid_ref.h"
#include "jkworld/export.h"
#include "jmaths/maths_manager.h"
#include "jmaths/vec.h"
#include "jutils/vector.h"

class JtCell;
class JtMover;

struct JKWORLD_API JtUpdateEntry {
  JtProtectorBase object;
  JFastMaths::MatrixHandle parent;
  // The object is a mover (else a body).
  bool mover;
};

class JKWORLD_API JtUpdateList {
 public:
  JtUpdateList();
  // Unpins everything queued.
  ~JtUpdateList();
  JtUpdateList(const JtUpdateList&) = delete;
  JtUpdateList& operator=(const JtUpdateList&) = delete;

  // Queues the object for the next frame with its parent mover's matrix handle; while the list is being
  // flattened a mover is also pinned into the list's pins.
  void add(JFastMaths::MatrixHandle parent, JtStorableBase* object);
  // The same for the object being updated from the first entry of the current queue: that entry's pin moves
  // to the new one, so the object is not pinned again.
  void keep(JFastMaths::MatrixHandle parent, JtStorableBase* object) {
    Queue& queue = queues_[current_];
    if (!flattened_ || queue.head >= queue.entries.size() || *queue.entries[queue.head].object != object) {
      add(parent, object);
      return;
    }
    JtUpdateEntry& held = queue.entries[queue.head];
    append(parent, held.mover).object.setRef(object);
    held.object.setRef(nullptr);
  }
  // What was queued for the next frame becomes current.
  void swap() { current_ = static_cast<uint8_t>(1 - current_); }
  // The first entry of the current queue; null when it is drained. Queueing on the current queue (only a
  // swap in the middle of a drain does) may move the entries.
  const JtUpdateEntry* front() const {
    const Queue& queue = queues_[current_];
    return queue.head < queue.entries.size() ? &queue.entries[queue.head] : nullptr;
  }
  // The entry `ahead` places after the first of the current queue; null past the end.
  const JtUpdateEntry* peek(unsigned int ahead) const {
    const Queue& queue = queues_[current_];
    return queue.head + ahead < queue.entries.size() ? &queue.entries[queue.head + ahead] : nullptr;
  }
  // Removes the first entry of the current queue and drops its pin, once the queue is consistent again: the
  // release may delete the object, and with it reach this list.
  void pop() {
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
  // Drains both queues, drops the pins and clears `flattened`, so that the tree is flattened again.
  void empty();

  unsigned int current() const { return current_; }
  unsigned int queued(unsigned int queue) const;
  bool flattened() const { return flattened_ != 0; }
  void flattened(bool on) { flattened_ = on ? 1 : 0; }
  const Utils::Vector<JtProtector<JtMover>>& pins() const { return pins_; }

 private:
  // The entries in queue order; those before `head` were drained and hold no pin.
  struct Queue {
    std::vector<JtUpdateEntry> entries;
    std::size_t head = 0;
  };

  JtUpdateEntry& append(JFastMaths::MatrixHandle parent, bool mover) {
    std::vector<JtUpdateEntry>& entries = queues_[1 - current_].entries;
    entries.push_back(JtUpdateEntry{JtProtectorBase(), parent, mover});
    return entries.back();
  }
  static void drain(Queue& queue);

  Queue queues_[2];
  Utils::Vector<JtProtector<JtMover>> pins_;
  uint8_t current_;
  uint8_t flattened_;
};

// Made by the cell for one drain of its list: no mover yet, the cell itself and zero velocity.
struct JKWORLD_API JtUpdateState {
  explicit JtUpdateState(JtCell* own) : cell(own) {}

  JtMover* mover = nullptr;
  JtCell* cell;
  Maths::Vec3<float> velocity{0.0f, 0.0f, 0.0f};
};
