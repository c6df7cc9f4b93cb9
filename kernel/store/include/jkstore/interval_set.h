// A set of disjoint half-open intervals [start, end) of unsigned numbers, kept as a list sorted by start
// whose neighbours neither overlap nor touch, with the total length. SIntervalSet writes the set to a data
// stream as its count and start/end pairs; a volume's free space is one.
#pragma once

#include <typeinfo>

#include "jkstore/class_registrar.h"
#include "jkstore/dstream.h"
#include "jkstore/streamable.h"
#include "jkwheels/allocable.h"

template <class T>
class IntervalSet : public Allocable {
 public:
  struct Node {
    T start;
    T end;
    Node* next;
  };

  IntervalSet() { reset(); }
  explicit IntervalSet(Utils::Allocator& allocator) : Allocable(allocator) { reset(); }
  IntervalSet(const IntervalSet& other) : Allocable(other) {
    reset();
    copyFrom(other);
  }
  IntervalSet& operator=(const IntervalSet& other) {
    if (this != &other) {
      clear();
      copyFrom(other);
    }
    return *this;
  }
  virtual ~IntervalSet() { clear(); }

  // Empties the set without freeing its nodes; for a fresh set.
  void reset() {
    head_ = nullptr;
    total_ = 0;
  }
  void clear() {
    while (head_) {
      Node* next = head_->next;
      freeNode(head_);
      head_ = next;
    }
    reset();
  }
  // The union with [start, end); nothing when start >= end.
  void add(T start, T end);

  // The first interval in ascending order; each node's `next` is the following one.
  const Node* head() const { return head_; }
  T total() const { return total_; }

 private:
  Node* newNode(T start, T end, Node* next) {
    Node* node = static_cast<Node*>(alloc(sizeof(Node)));
    node->start = start;
    node->end = end;
    node->next = next;
    return node;
  }
  void freeNode(Node* node) { free(node); }
  void copyFrom(const IntervalSet& other) {
    Node** link = &head_;
    for (const Node* node = other.head_; node; node = node->next) {
      *link = newNode(node->start, node->end, nullptr);
      link = &(*link)->next;
    }
    total_ = other.total_;
  }

  Node* head_;
  T total_;
};

template <class T>
void IntervalSet<T>::add(T start, T end) {
  if (start >= end) return;
  Node* predecessor = nullptr;
  for (Node* node = head_; node && node->start < start; node = node->next) {
    if (start < node->end) {
      if (node->end >= end) return;
      start = node->end;
      predecessor = node;
      break;
    }
    predecessor = node;
  }
  Node* successor = predecessor ? predecessor->next : head_;
  while (successor && successor->start < end) {
    if (end < successor->end) {
      end = successor->start;
      break;
    }
    Node* next = successor->next;
    total_ -= successor->end - successor->start;
    freeNode(successor);
    successor = next;
  }
  if (start == end) return;
  total_ += end - start;
  Node* current;
  if (!predecessor) {
    current = head_ = newNode(start, end, nullptr);
  } else if (predecessor->end == start) {
    current = predecessor;
    current->end = end;
  } else {
    current = newNode(start, end, nullptr);
    predecessor->next = current;
  }
  if (successor && successor->start == current->end) {
    current->end = successor->end;
    current->next = successor->next;
    freeNode(successor);
  } else {
    current->next = successor;
  }
}

template <class T>
class SIntervalSet : public JtStreamable, public IntervalSet<T> {
 public:
  JT_STREAMABLE_MEMBERS(SIntervalSet)

  SIntervalSet() {}
  SIntervalSet(const SIntervalSet& other) = default;
  SIntervalSet& operator=(const SIntervalSet& other) = default;
  ~SIntervalSet() override = default;

  unsigned int pack(DStream& stream) const override {
    unsigned int count = 0;
    for (auto node = this->head(); node; node = node->next) ++count;
    stream.put(count);
    for (auto node = this->head(); node; node = node->next) {
      stream.put(node->start);
      stream.put(node->end);
    }
    return 0;
  }
  // Clears the set, then adds each stored pair: empty pairs are skipped, touching or overlapping ones merge.
  unsigned int unpack(DStream& stream) override {
    this->clear();
    unsigned int count = 0;
    unsigned int result = stream.get(count);
    if (result == 0) result = stream.checkCount(count, 2);
    if (result != 0) return result;
    for (unsigned int i = 0; i < count; ++i) {
      T start = 0;
      T end = 0;
      result = stream.get(start);
      if (result == 0) result = stream.get(end);
      if (result != 0) return result;
      this->add(start, end);
    }
    return 0;
  }
};

template <class T>
typename SIntervalSet<T>::RegMan SIntervalSet<T>::reg_;

template <class T>
SIntervalSet<T>::RegMan::RegMan()
    : StreamableRegistrar(SIntervalSet::thisClassName(), SIntervalSet::builderFn, nullptr, 0) {}

template <class T>
JtStreamable* SIntervalSet<T>::builderFn() {
  return new SIntervalSet;
}
