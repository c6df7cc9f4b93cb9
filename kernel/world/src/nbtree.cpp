#include "jkworld/nbtree.h"

#include <algorithm>
#include <limits>
#include <new>
#include <vector>

#include "jkwheels/lump_allocator.h"
#include "jkworld/body.h"

struct JtNBTreeSortItem {
  float v;
  JtNBTreeNode* node;
};

namespace {

using SortItem = JtNBTreeSortItem;

const float kFar = 4000000.0f;

unsigned int nextDimension(unsigned int d) { return d == 5 ? 0 : d + 1; }

// The allocator of every tree's nodes, made on first use and never freed.
LumpAllocator& nodeLumps() {
  static LumpAllocator* lumps =
      new LumpAllocator(sizeof(JtNBTreeNode), 0x8000, 0x10000, alignof(JtNBTreeNode));
  return *lumps;
}

// The subtrees a walk still has to visit. Room for 49 of them is kept at hand; deeper trees (the tree is
// balanced only at rebuilds) spill into the heap.
class PendingStack {
 public:
  struct Entry {
    const JtNBTreeNode* node;
    unsigned int dimension;
  };

  void push(const JtNBTreeNode* node, unsigned int dimension) {
    if (count_ < kInline) {
      inline_[count_++] = Entry{node, dimension};
      return;
    }
    spilled_.push_back(Entry{node, dimension});
    ++count_;
  }
  bool pop(Entry& out) {
    if (count_ == 0) return false;
    --count_;
    if (count_ >= kInline) {
      out = spilled_.back();
      spilled_.pop_back();
    } else {
      out = inline_[count_];
    }
    return true;
  }

 private:
  static constexpr unsigned int kInline = 49;
  Entry inline_[kInline];
  std::vector<Entry> spilled_;
  unsigned int count_ = 0;
};

bool inside(const float key[6], const float low[6], const float high[6]) {
  for (unsigned int i = 0; i < 6; ++i) {
    if (key[i] < low[i] || key[i] > high[i]) return false;
  }
  return true;
}

// Whether a subtree's reach leaves room for a key within the range: its least minima not above the range's
// high ends and its greatest maxima not below its low ends (the other ends of an overlap range are infinite).
// A range that is no number passes over nothing.
bool mayHold(const JtNBTreeNode* node, const float low[6], const float high[6]) {
  for (unsigned int i = 0; i < 3; ++i) {
    if (node->reach[i] > high[i] || node->reach[i + 3] < low[i + 3]) return false;
  }
  return true;
}

void lowerTo(float& bound, float v) {
  if (!(v >= bound)) bound = v == v ? v : -std::numeric_limits<float>::infinity();
}

void raiseTo(float& bound, float v) {
  if (!(v <= bound)) bound = v == v ? v : std::numeric_limits<float>::infinity();
}

// The walk of the queries: depth first, low side first. Each node is handed to visit, which says whether the
// walk goes on; below a node split on dimension d, the low subtree is entered when goesLow(node, d) and the high
// one when goesHigh(node, d). False when visit stopped the walk.
template <class Visit, class GoesLow, class GoesHigh>
bool walkRange(const JtNBTreeNode* root, Visit visit, GoesLow goesLow, GoesHigh goesHigh) {
  PendingStack pending;
  PendingStack::Entry at{root, 0};
  while (at.node) {
    const JtNBTreeNode* node = at.node;
    if (!visit(*node)) return false;
    const unsigned int d = at.dimension;
    const JtNBTreeNode* lowChild = goesLow(*node, d) ? node->low : nullptr;
    const JtNBTreeNode* highChild = goesHigh(*node, d) ? node->high : nullptr;
    const unsigned int next = nextDimension(d);
    if (lowChild && highChild) {
      __builtin_prefetch(highChild);
      pending.push(highChild, next);
      at = PendingStack::Entry{lowChild, next};
    } else if (lowChild || highChild) {
      at = PendingStack::Entry{lowChild ? lowChild : highChild, next};
    } else if (!pending.pop(at)) {
      at.node = nullptr;
    }
  }
  return true;
}

// Sorts items[0, n) by their coordinate, top down: the first ceil(n/2) and the last floor(n/2) sorted apart,
// then merged; on equal coordinates the later part goes first. `spare` holds n items.
void mergeSort(SortItem* items, unsigned int n, SortItem* spare) {
  if (n < 2) return;
  const unsigned int front = (n + 1) / 2;
  mergeSort(items, front, spare);
  mergeSort(items + front, n - front, spare);
  unsigned int a = 0;
  unsigned int b = front;
  unsigned int out = 0;
  // Without a branch on the comparison, which goes either way as often as not.
  while (a < front && b < n) {
    const unsigned int takeLater = items[a].v < items[b].v ? 0u : 1u;
    spare[out++] = *(takeLater ? &items[b] : &items[a]);
    b += takeLater;
    a += 1u - takeLater;
  }
  while (a < front) spare[out++] = items[a++];
  while (b < n) spare[out++] = items[b++];
  for (unsigned int i = 0; i < n; ++i) items[i] = spare[i];
}

// Sorts nodes[0, n) by one coordinate, each read once; the sorted coordinates are left in `keyed`, and
// `keyed` holds 2n items.
void sortNodes(JtNBTreeNode** nodes, unsigned int n, unsigned int d, SortItem* keyed) {
  for (unsigned int i = 0; i < n; ++i) keyed[i] = SortItem{nodes[i]->key.v[d], nodes[i]};
  mergeSort(keyed, n, keyed + n);
  for (unsigned int i = 0; i < n; ++i) nodes[i] = keyed[i].node;
}

// The position of the root among sorted nodes; n when every coordinate is equal.
unsigned int rootPosition(const SortItem* sorted, unsigned int n) {
  const unsigned int m = n / 2;
  const float x = sorted[m].v;
  unsigned int first = m;
  while (first > 0 && sorted[first - 1].v == x) --first;
  unsigned int last = m;
  while (last + 1 < n && sorted[last + 1].v == x) ++last;
  const bool lastCounts = last + 1 < n;
  const bool beforeExists = first > 0;
  if (!lastCounts && !beforeExists) return n;
  if (!beforeExists) return last;
  if (!lastCounts) return first - 1;
  return last - m < m - (first - 1) ? last : first - 1;
}

}  // namespace

JtBodyKey::JtBodyKey(const Maths::Box3f& box, JtBody* owner)
    : v{box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z}, body(owner) {}

Maths::Box3f JtBodyKey::box() const { return Maths::Box3f(v[0], v[1], v[2], v[3], v[4], v[5]); }

bool JtBodyKey::matches(const JtBodyKey& stored) const {
  for (unsigned int i = 0; i < kDimensions; ++i) {
    if (v[i] != stored.v[i]) return false;
  }
  return !body.valid() || body == stored.body;
}

void JtNBTree::overlapRange(const Maths::Box3f& box, float low[6], float high[6]) {
  const float lows[6] = {-kFar, -kFar, -kFar, box.min.x, box.min.y, box.min.z};
  const float highs[6] = {box.max.x, box.max.y, box.max.z, kFar, kFar, kFar};
  for (unsigned int i = 0; i < 6; ++i) {
    low[i] = lows[i];
    high[i] = highs[i];
  }
}

JtNBTreeNode* JtNBTree::newNode(const JtBodyKey& key) {
  void* slot = nodeLumps().allocObj();
  if (!slot) throw std::bad_alloc();
  const float inf = std::numeric_limits<float>::infinity();
  JtNBTreeNode* node = new (slot) JtNBTreeNode{0, key, nullptr, nullptr, {inf, inf, inf, -inf, -inf, -inf}};
  widen(*node, key.v);
  return node;
}

void JtNBTree::widen(JtNBTreeNode& node, const float v[JtBodyKey::kDimensions]) {
  for (unsigned int i = 0; i < 3; ++i) {
    lowerTo(node.reach[i], v[i]);
    raiseTo(node.reach[i + 3], v[i + 3]);
  }
}

void JtNBTree::tightenReaches() {
  // Each node is met twice: first to push its children, then, marked, to take their reaches into its own.
  std::vector<std::pair<JtNBTreeNode*, bool>> stack;
  if (root_) stack.emplace_back(root_, false);
  while (!stack.empty()) {
    auto [node, expanded] = stack.back();
    stack.pop_back();
    if (expanded) {
      const float inf = std::numeric_limits<float>::infinity();
      const float none[JtBodyKey::kDimensions] = {inf, inf, inf, -inf, -inf, -inf};
      std::copy(none, none + JtBodyKey::kDimensions, node->reach);
      widen(*node, node->key.v);
      if (node->low) widen(*node, node->low->reach);
      if (node->high) widen(*node, node->high->reach);
      continue;
    }
    stack.emplace_back(node, true);
    if (node->high) stack.emplace_back(node->high, false);
    if (node->low) stack.emplace_back(node->low, false);
  }
}

void JtNBTree::freeNode(JtNBTreeNode* node) {
  node->~JtNBTreeNode();
  nodeLumps().free(node);
}

void JtNBTree::insert(const JtBodyKey& key) {
  JtNBTreeNode** link = &root_;
  unsigned int d = 0;
  while (*link) {
    JtNBTreeNode* node = *link;
    widen(*node, key.v);
    link = key.v[d] <= node->key.v[d] ? &node->low : &node->high;
    d = nextDimension(d);
  }
  *link = newNode(key);
}

JtNBTreeNode* JtNBTree::find(const JtBodyKey& key) const {
  JtNBTreeNode* node = root_;
  unsigned int d = 0;
  while (node) {
    if (!node->deleted && key.matches(node->key)) return node;
    node = key.v[d] <= node->key.v[d] ? node->low : node->high;
    d = nextDimension(d);
  }
  return nullptr;
}

bool JtNBTree::remove(const JtBodyKey& key) {
  JtNBTreeNode* node = find(key);
  if (!node) return false;
  node->deleted = 1;
  node->key.body.invalidate();
  return true;
}

// A node may take new coordinates where it stands when every ancestor sends them the same way as the old ones
// and its subtrees stay on their sides of the new value of its own coordinate.
JtNBTree::Move JtNBTree::move(const JtBodyKey& from, const float to[6]) {
  JtNBTreeNode* node = root_;
  unsigned int d = 0;
  bool sameDescent = true;
  while (node) {
    if (!node->deleted && from.matches(node->key)) break;
    const bool low = from.v[d] <= node->key.v[d];
    sameDescent = sameDescent && (to[d] <= node->key.v[d]) == low;
    node = low ? node->low : node->high;
    d = nextDimension(d);
  }
  if (!node) return Move::kMissing;
  if (sameDescent && (to[d] == node->key.v[d] || splitHolds(*node, d, to[d]))) {
    unsigned int e = 0;
    for (JtNBTreeNode* up = root_; up != node; e = nextDimension(e)) {
      widen(*up, to);
      up = from.v[e] <= up->key.v[e] ? up->low : up->high;
    }
    widen(*node, to);
    for (unsigned int i = 0; i < JtBodyKey::kDimensions; ++i) node->key.v[i] = to[i];
    return Move::kInPlace;
  }
  node->deleted = 1;
  node->key.body.invalidate();
  return Move::kRemoved;
}

// The low subtree's greatest and the high subtree's least value of the coordinate, looked for among a few
// nodes only: a larger subtree is taken not to hold.
bool JtNBTree::splitHolds(const JtNBTreeNode& node, unsigned int dimension, float value) {
  constexpr unsigned int kMostVisited = 24;
  struct Pending {
    const JtNBTreeNode* node;
    unsigned int dimension;
    bool low;
  };
  Pending stack[kMostVisited];
  unsigned int count = 0;
  unsigned int visited = 0;
  const unsigned int below = nextDimension(dimension);
  if (node.low) stack[count++] = Pending{node.low, below, true};
  if (node.high) stack[count++] = Pending{node.high, below, false};
  while (count != 0) {
    const Pending at = stack[--count];
    if (++visited > kMostVisited) return false;
    const float v = at.node->key.v[dimension];
    if (at.low ? v > value : v <= value) return false;
    // Below a node split on the coordinate, one side lies between it and the value already.
    const bool same = at.dimension == dimension;
    const JtNBTreeNode* children[2] = {same && at.low ? nullptr : at.node->low,
                                       same && !at.low ? nullptr : at.node->high};
    for (const JtNBTreeNode* child : children) {
      if (!child) continue;
      if (count == kMostVisited) return false;
      stack[count++] = Pending{child, nextDimension(at.dimension), at.low};
    }
  }
  return true;
}

bool JtNBTree::rangeQuery(const float low[6], const float high[6], Callback callback, void* data) const {
  if (!root_ || !mayHold(root_, low, high)) return true;
  return walkRange(
      root_,
      [&](const JtNBTreeNode& node) {
        return node.deleted || !inside(node.key.v, low, high) || callback(node.key, data);
      },
      [&](const JtNBTreeNode& node, unsigned int d) {
        return node.key.v[d] >= low[d] && node.low && mayHold(node.low, low, high);
      },
      [&](const JtNBTreeNode& node, unsigned int d) {
        return node.key.v[d] <= high[d] && node.high && mayHold(node.high, low, high);
      });
}

// Walking the subtrees either range reaches gives each range's keys in the order of its own walk.
void JtNBTree::overlapEither(const Maths::Box3f& a, const Maths::Box3f& b, EitherCallback callback,
                             void* data) const {
  float lowA[6];
  float highA[6];
  float lowB[6];
  float highB[6];
  overlapRange(a, lowA, highA);
  overlapRange(b, lowB, highB);
  const auto eitherHolds = [&](const JtNBTreeNode* node) {
    return node && (mayHold(node, lowA, highA) || mayHold(node, lowB, highB));
  };
  if (!eitherHolds(root_)) return;
  walkRange(
      root_,
      [&](const JtNBTreeNode& node) {
        if (node.deleted) return true;
        const unsigned int within =
            (inside(node.key.v, lowA, highA) ? 1u : 0u) | (inside(node.key.v, lowB, highB) ? 2u : 0u);
        if (within != 0) callback(node.key, within, data);
        return true;
      },
      [&](const JtNBTreeNode& node, unsigned int d) {
        return (node.key.v[d] >= lowA[d] || node.key.v[d] >= lowB[d]) && eitherHolds(node.low);
      },
      [&](const JtNBTreeNode& node, unsigned int d) {
        return (node.key.v[d] <= highA[d] || node.key.v[d] <= highB[d]) && eitherHolds(node.high);
      });
}

// Below a live node split on the coordinate, only one side can hold a more extreme value.
bool JtNBTree::extreme(unsigned int coordinate, bool greatest, float& out) const {
  bool found = false;
  const auto settles = [coordinate](const JtNBTreeNode& node, unsigned int d) {
    return !node.deleted && d == coordinate;
  };
  walkRange(
      root_,
      [&](const JtNBTreeNode& node) {
        if (node.deleted) return true;
        const float value = node.key.v[coordinate];
        if (!found || (greatest ? value > out : value < out)) out = value;
        found = true;
        return true;
      },
      [&](const JtNBTreeNode& node, unsigned int d) { return !(greatest && settles(node, d)); },
      [&](const JtNBTreeNode& node, unsigned int d) { return !(!greatest && settles(node, d)); });
  return found;
}

bool JtNBTree::minimum(unsigned int coordinate, float& out) const { return extreme(coordinate, false, out); }

bool JtNBTree::maximum(unsigned int coordinate, float& out) const { return extreme(coordinate, true, out); }

void JtNBTree::postOrder(Utils::Vector<JtNBTreeNode*>& out) const {
  // Each node is met twice: first to push its children, then, marked, to be reported after them.
  std::vector<std::pair<JtNBTreeNode*, bool>> stack;
  if (root_) stack.emplace_back(root_, false);
  while (!stack.empty()) {
    auto [node, expanded] = stack.back();
    stack.pop_back();
    if (expanded) {
      if (!node->deleted) out.add(node);
      continue;
    }
    stack.emplace_back(node, true);
    if (node->high) stack.emplace_back(node->high, false);
    if (node->low) stack.emplace_back(node->low, false);
  }
}

unsigned int JtNBTree::count() const {
  Utils::Vector<JtNBTreeNode*> live;
  postOrder(live);
  return live.count();
}

void JtNBTree::clear() {
  std::vector<JtNBTreeNode*> stack;
  if (root_) stack.push_back(root_);
  while (!stack.empty()) {
    JtNBTreeNode* node = stack.back();
    stack.pop_back();
    if (node->low) stack.push_back(node->low);
    if (node->high) stack.push_back(node->high);
    freeNode(node);
  }
  root_ = nullptr;
}

void JtNBTree::rebuild() {
  std::vector<JtNBTreeNode*> live;
  std::vector<JtNBTreeNode*> stack;
  if (root_) stack.push_back(root_);
  while (!stack.empty()) {
    JtNBTreeNode* node = stack.back();
    stack.pop_back();
    if (node->low) stack.push_back(node->low);
    if (node->high) stack.push_back(node->high);
    if (node->deleted) {
      freeNode(node);
    } else {
      live.push_back(node);
    }
  }
  std::vector<SortItem> scratch(2 * live.size());
  root_ = build(live.data(), static_cast<unsigned int>(live.size()), 0, scratch.data());
  tightenReaches();
}

// Runs of nodes equal on every coordinate would nest one level per node, so the all-equal case continues in
// a loop down the low links rather than by recursion.
JtNBTreeNode* JtNBTree::build(JtNBTreeNode** nodes, unsigned int n, unsigned int d, SortItem* scratch) {
  JtNBTreeNode* top = nullptr;
  JtNBTreeNode** link = &top;
  for (;;) {
    if (n == 0) {
      *link = nullptr;
      return top;
    }
    if (n == 1) {
      nodes[0]->low = nodes[0]->high = nullptr;
      *link = nodes[0];
      return top;
    }
    if (n == 2) {
      const bool firstLarger = nodes[0]->key.v[d] > nodes[1]->key.v[d];
      JtNBTreeNode* parent = firstLarger ? nodes[0] : nodes[1];
      JtNBTreeNode* child = firstLarger ? nodes[1] : nodes[0];
      child->low = child->high = nullptr;
      parent->low = child;
      parent->high = nullptr;
      *link = parent;
      return top;
    }
    sortNodes(nodes, n, d, scratch);
    const unsigned int r = rootPosition(scratch, n);
    if (r == n) {
      JtNBTreeNode* head = nodes[0];
      head->high = nullptr;
      *link = head;
      link = &head->low;
      ++nodes;
      --n;
      d = nextDimension(d);
      continue;
    }
    JtNBTreeNode* root = nodes[r];
    root->low = build(nodes, r, nextDimension(d), scratch);
    root->high = build(nodes + r + 1, n - r - 1, nextDimension(d), scratch);
    *link = root;
    return top;
  }
}
