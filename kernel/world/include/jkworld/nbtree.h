// The k-d tree of a cell's body index: body boxes read as six-dimensional points (minimum x, y, z, then
// maximum x, y, z), split on the coordinate of the node's depth modulo six. Removal only marks a node
// deleted; the tree is balanced again only by `rebuild`. Its nodes come from one allocator shared by every
// tree of the process.
#pragma once

#include <cstdint>

#include "jkstore/oid_ref.h"
#include "jkworld/export.h"
#include "jmaths/box.h"
#include "jutils/vector.h"

class JtBody;
// A node with its coordinate on the dimension a rebuild sorts by.
struct JtNBTreeSortItem;

// A body's box as a point of the tree, and a pin on the body.
struct JKWORLD_API JtBodyKey {
  static constexpr unsigned int kDimensions = 6;

  JtBodyKey() = default;
  JtBodyKey(const Maths::Box3f& box, JtBody* body);

  Maths::Box3f box() const;
  // The six floats equal and, when this key names a body, the same body.
  bool matches(const JtBodyKey& stored) const;

  float v[kDimensions] = {};
  JtProtector<JtBody> body;
};

struct JKWORLD_API JtNBTreeNode {
  uint8_t deleted;
  JtBodyKey key;
  // Keys whose coordinate on this node's dimension is less than or equal to this node's.
  JtNBTreeNode* low;
  JtNBTreeNode* high;
  // The least of each minimum and the greatest of each maximum over the node's subtree, deleted keys and the
  // node's own included (an infinity for a coordinate that is no number): a range query passes over a
  // subtree that cannot hold a key within it. Removals leave it as it is, rebuilds make it tight again.
  float reach[JtBodyKey::kDimensions];
};

class JKWORLD_API JtNBTree {
 public:
  // Called for each live key found; false stops the walk.
  using Callback = bool (*)(const JtBodyKey& key, void* data);

  JtNBTree() : root_(nullptr) {}
  JtNBTree(const JtNBTree&) = delete;
  JtNBTree& operator=(const JtNBTree&) = delete;
  // Frees every node.
  ~JtNBTree() { clear(); }

  JtNBTreeNode* root() const { return root_; }
  // A new leaf for the key (its body pinned again).
  void insert(const JtBodyKey& key);
  // The first live node on the key's descent that matches it; null when there is none.
  JtNBTreeNode* find(const JtBodyKey& key) const;
  // Marks the found node deleted and drops its pin; false when no live key matches.
  bool remove(const JtBodyKey& key);
  // What `move` did: no live key matched; the key took the new coordinates where it stands; or, where the
  // new coordinates would not be reached along the same descent, it was removed and the new key is the
  // caller's to insert.
  enum class Move { kMissing, kInPlace, kRemoved };
  // Gives the found node the coordinates of `to`, in place when the tree stays ordered around it.
  Move move(const JtBodyKey& from, const float to[6]);
  // Every live key with low[i] <= key[i] <= high[i] on all six coordinates, until a callback says false;
  // the last callback's answer (true when none ran).
  bool rangeQuery(const float low[6], const float high[6], Callback callback, void* data) const;
  // The live keys overlapping either of two boxes, in one walk: each is handed to the callback with bit 0 of
  // `within` set when it overlaps the first box and bit 1 when it overlaps the second. The keys of each box
  // come in the order a rangeQuery over its overlapRange gives them.
  using EitherCallback = void (*)(const JtBodyKey& key, unsigned int within, void* data);
  void overlapEither(const Maths::Box3f& a, const Maths::Box3f& b, EitherCallback callback, void* data) const;
  // The least or greatest of one coordinate over the live keys; false when there is none.
  bool minimum(unsigned int coordinate, float& out) const;
  bool maximum(unsigned int coordinate, float& out) const;
  // The live nodes, each after its subtrees.
  void postOrder(Utils::Vector<JtNBTreeNode*>& out) const;
  // The live nodes.
  unsigned int count() const;
  // Frees the deleted nodes and builds a balanced tree of the live ones.
  void rebuild();
  // Frees every node.
  void clear();

  // The range keys of the boxes that overlap a box: (-4e6, -4e6, -4e6, box.min) to (box.max, 4e6, 4e6, 4e6).
  static void overlapRange(const Maths::Box3f& box, float low[6], float high[6]);

 private:
  static JtNBTreeNode* newNode(const JtBodyKey& key);
  // Takes the coordinates into the node's reach.
  static void widen(JtNBTreeNode& node, const float v[JtBodyKey::kDimensions]);
  // Makes every node's reach that of its subtree as it stands.
  void tightenReaches();
  static void freeNode(JtNBTreeNode* node);
  static JtNBTreeNode* build(JtNBTreeNode** nodes, unsigned int n, unsigned int dimension, JtNBTreeSortItem* scratch);
  bool extreme(unsigned int coordinate, bool greatest, float& out) const;
  // Whether the node's subtrees stay on their sides of `value` on the node's coordinate.
  static bool splitHolds(const JtNBTreeNode& node, unsigned int dimension, float value);

  JtNBTreeNode* root_;
};
