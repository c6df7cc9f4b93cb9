// A set of disjoint half-open intervals [start, end) of unsigned numbers, kept as a list sorted by start
// whose neighbours neither overlap nor touch, with the total length. A search tree over the same intervals
// (a treap that knows the longest interval below each node) makes adding, removing, finding the interval
// that covers a range and finding the first long enough interval logarithmic in the number of intervals.
// SIntervalSet writes the set to a data stream as its count and start/end pairs; a volume's free space is one.
#pragma once

#include <cstdint>
#include <typeinfo>

#include "jkstore/class_registrar.h"
#include "jkstore/dstream.h"
#include "jkstore/streamable.h"
#include "jkwheels/allocable.h"

template <class T>
class IntervalSet : public Allocable {
 public:
  // An interval of the set. `next` and `prev` link the intervals in ascending order; the other links and
  // the longest length below a node belong to the search tree that the set keeps over the same nodes.
  struct Node {
    T start;
    T end;
    Node* next;
    Node* prev;
    Node* left;
    Node* right;
    T longest;
    uint32_t priority;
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
    root_ = nullptr;
    total_ = 0;
    seed_ = 0x9E3779B9u;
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
  // The difference with [start, end); nothing when start >= end.
  void remove(T start, T end);
  // The interval of lowest start whose length is at least `length`; null when none is that long.
  const Node* firstFit(T length) const;
  // Whether one interval covers [start, end).
  bool contains(T start, T end) const {
    const Node* node = floor(start);
    return node && end <= node->end;
  }

  // The first interval in ascending order; each node's `next` is the following one.
  const Node* head() const { return head_; }
  T total() const { return total_; }

 private:
  Node* newNode(T start, T end) {
    Node* node = static_cast<Node*>(alloc(sizeof(Node)));
    node->start = start;
    node->end = end;
    node->next = nullptr;
    node->prev = nullptr;
    node->left = nullptr;
    node->right = nullptr;
    node->longest = end - start;
    seed_ ^= seed_ << 13;
    seed_ ^= seed_ >> 17;
    seed_ ^= seed_ << 5;
    node->priority = seed_;
    return node;
  }
  void freeNode(Node* node) { free(node); }
  void copyFrom(const IntervalSet& other) {
    for (const Node* node = other.head_; node; node = node->next) insertAfter(tail(), newNode(node->start, node->end));
    total_ = other.total_;
  }
  Node* tail() const {
    Node* node = root_;
    while (node && node->right) node = node->right;
    return node;
  }

  // The node of greatest start not above `key`; null when every start lies above it.
  Node* floor(T key) const {
    Node* found = nullptr;
    for (Node* node = root_; node;) {
      if (node->start <= key) {
        found = node;
        node = node->right;
      } else {
        node = node->left;
      }
    }
    return found;
  }
  static T longestOf(const Node* node) { return node ? node->longest : T(0); }
  static void pull(Node* node) {
    T longest = node->end - node->start;
    if (longestOf(node->left) > longest) longest = node->left->longest;
    if (longestOf(node->right) > longest) longest = node->right->longest;
    node->longest = longest;
  }
  // Splits the tree at `key`: the nodes that start below it, and the others.
  static void split(Node* tree, T key, Node*& below, Node*& rest) {
    if (!tree) {
      below = rest = nullptr;
    } else if (tree->start < key) {
      split(tree->right, key, tree->right, rest);
      below = tree;
      pull(tree);
    } else {
      split(tree->left, key, below, tree->left);
      rest = tree;
      pull(tree);
    }
  }
  // Joins two trees whose every start in `low` lies below every start in `high`.
  static Node* merge(Node* low, Node* high) {
    if (!low) return high;
    if (!high) return low;
    if (low->priority > high->priority) {
      low->right = merge(low->right, high);
      pull(low);
      return low;
    }
    high->left = merge(low, high->left);
    pull(high);
    return high;
  }
  // Recomputes the longest lengths on the path to the node that starts at `key`.
  static void refresh(Node* tree, T key) {
    if (!tree) return;
    if (key < tree->start) {
      refresh(tree->left, key);
    } else if (tree->start < key) {
      refresh(tree->right, key);
    }
    pull(tree);
  }
  // Links `node` behind `before` (at the head when null), in the list and in the tree.
  void insertAfter(Node* before, Node* node) {
    Node* after = before ? before->next : head_;
    node->prev = before;
    node->next = after;
    if (before) {
      before->next = node;
    } else {
      head_ = node;
    }
    if (after) after->prev = node;
    Node* below = nullptr;
    Node* rest = nullptr;
    split(root_, node->start, below, rest);
    root_ = merge(merge(below, node), rest);
  }
  void erase(Node* node) {
    if (node->prev) {
      node->prev->next = node->next;
    } else {
      head_ = node->next;
    }
    if (node->next) node->next->prev = node->prev;
    Node* below = nullptr;
    Node* rest = nullptr;
    Node* found = nullptr;
    Node* above = nullptr;
    split(root_, node->start, below, rest);
    split(rest, node->start + 1, found, above);
    root_ = merge(below, above);
    total_ -= node->end - node->start;
    freeNode(node);
  }
  // Gives a node new bounds that keep its place among its neighbours.
  void reshape(Node* node, T start, T end) {
    total_ -= node->end - node->start;
    total_ += end - start;
    node->start = start;
    node->end = end;
    refresh(root_, start);
  }

  Node* head_;
  Node* root_;
  T total_;
  uint32_t seed_;
};

template <class T>
void IntervalSet<T>::add(T start, T end) {
  if (start >= end) return;
  Node* current = floor(start);
  if (current && current->end >= start) {
    if (current->end >= end) return;
  } else {
    Node* node = newNode(start, start);
    insertAfter(current, node);
    current = node;
  }
  while (current->next && current->next->start <= end) {
    if (current->next->end > end) end = current->next->end;
    erase(current->next);
  }
  reshape(current, current->start, end);
}

template <class T>
void IntervalSet<T>::remove(T start, T end) {
  if (start >= end) return;
  Node* node = floor(start);
  if (!node || node->end <= start) node = node ? node->next : head_;
  while (node && node->start < end) {
    Node* following = node->next;
    if (node->start < start && node->end > end) {
      const T rest = node->end;
      reshape(node, node->start, start);
      Node* back = newNode(end, end);
      insertAfter(node, back);
      reshape(back, end, rest);
      return;
    }
    if (node->start < start) {
      reshape(node, node->start, start);
    } else if (node->end > end) {
      reshape(node, end, node->end);
    } else {
      erase(node);
    }
    node = following;
  }
}

template <class T>
const typename IntervalSet<T>::Node* IntervalSet<T>::firstFit(T length) const {
  const Node* node = root_;
  if (!node || node->longest < length) return nullptr;
  for (;;) {
    if (longestOf(node->left) >= length) {
      node = node->left;
    } else if (node->end - node->start >= length) {
      return node;
    } else {
      node = node->right;
    }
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
