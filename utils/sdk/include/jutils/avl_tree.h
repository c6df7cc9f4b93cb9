// Intrusive AVL trees. The untyped iterator AVLTreeIterBase walks, rotates and rebalances any structure that
// starts with an AVLTreeNodeBase and keeps parent, left and right links at the offsets of a link layout.
// The typed map AVLTree and its iterator AVLTreeIter are compiled into each user.
#pragma once

#include <cstddef>
#include <cstdint>

#include "jutils/export.h"
#include "jutils/ordered_vector.h"

namespace Utils {

// First in every node: the height of the right subtree minus that of the left (-1, 0 or +1).
struct AVLTreeNodeBase {
  int balance_;
};

// Where the tree object keeps its root link.
struct AVLTreeLayout {
  uint32_t rootOffset;
};

// Where a node keeps its links; each is an AVLTreeNodeBase*.
struct AVLTreeLinks {
  uint32_t parentOffset;
  uint32_t leftOffset;
  uint32_t rightOffset;
};

class JUTILS_API AVLTreeBase {
 public:
  AVLTreeNodeBase* root() const { return root_; }

 protected:
  AVLTreeBase() : root_(nullptr) {}
  ~AVLTreeBase() = default;

  AVLTreeNodeBase* root_;
};

// A position in a tree: the current node and the insert address, the link that points at the current node
// or where a new node would be attached.
class JUTILS_API AVLTreeIterBase {
 public:
  AVLTreeIterBase() { init(); }
  AVLTreeIterBase(const AVLTreeLayout* layout, const AVLTreeLinks* links, void* tree)
      : ops_(layout), links_(links), tree_(tree), pos_(nullptr), insertAddr_(nullptr) {}

  AVLTreeNodeBase* current() const { return pos_; }

  void top();
  void downLeft();
  void downRight();
  // To the parent; true when there is a current node afterwards.
  bool up();
  // To the in-order successor (forward) or predecessor; true when there is a current node afterwards.
  bool bump(bool forward);
  // Points the insert address at the current node's link: -1 for a left child, +1 for a right child, 0 for
  // the root. The sibling link, when asked for, is the parent's other child link (null for the root).
  int here(AVLTreeNodeBase*** siblingLink = nullptr);

  void rotateLeft();
  void rotateRight();
  void leftBalance();
  void rightBalance();
  // After a node was attached below the current node at the insert address; true when the current node's
  // subtree grew in height.
  bool adjustBalance();
  // Takes the current node out of the tree and rebalances; null without a current node.
  AVLTreeNodeBase* remove();

  void invalidate();
  void init();

 protected:
  const AVLTreeLayout* ops_;
  const AVLTreeLinks* links_;
  void* tree_;
  AVLTreeNodeBase* pos_;
  AVLTreeNodeBase** insertAddr_;

 private:
  AVLTreeNodeBase*& parentOf(AVLTreeNodeBase* node) const;
  AVLTreeNodeBase*& leftOf(AVLTreeNodeBase* node) const;
  AVLTreeNodeBase*& rightOf(AVLTreeNodeBase* node) const;
  AVLTreeNodeBase** rootLink() const;
  AVLTreeNodeBase** linkTo(AVLTreeNodeBase* node) const;
  void swapWithPredecessor(AVLTreeNodeBase* node);
  void rebalanceAfterRemoval(int shortenedSide);
};

template <class K, class V, class Order = OrderByLess<K>>
class AVLTreeIter;

// An ordered map from K to V; keys are unique and ordered by Order::less.
template <class K, class V, class Order = OrderByLess<K>>
class AVLTree : public AVLTreeBase {
 public:
  struct Node : AVLTreeNodeBase {
    Node(const K& key, const V& value, AVLTreeNodeBase* parent)
        : AVLTreeNodeBase{0}, parent_(parent), left_(nullptr), right_(nullptr), key_(key), value_(value) {}
    AVLTreeNodeBase* parent_;
    AVLTreeNodeBase* left_;
    AVLTreeNodeBase* right_;
    K key_;
    V value_;
  };

  AVLTree() = default;
  AVLTree(const AVLTree&) = delete;
  AVLTree& operator=(const AVLTree&) = delete;
  ~AVLTree() { clear(); }

  bool empty() const { return root_ == nullptr; }

  // Adds the entry; false, and nothing changes, when the key is present.
  bool insert(const K& key, const V& value) {
    AVLTreeIter<K, V, Order> iter(*this);
    return iter.insert(key, value);
  }

  V* find(const K& key) {
    Node* node = findNode(key);
    return node ? &node->value_ : nullptr;
  }
  const V* find(const K& key) const {
    const Node* node = findNode(key);
    return node ? &node->value_ : nullptr;
  }

  // Removes the entry of the key; false when there is none.
  bool remove(const K& key) {
    AVLTreeIter<K, V, Order> iter(*this);
    return iter.find(key) && iter.remove();
  }

  void clear() {
    AVLTreeNodeBase* at = root_;
    while (at) {
      Node* node = static_cast<Node*>(at);
      if (node->left_) {
        at = node->left_;
        node->left_ = nullptr;
      } else if (node->right_) {
        at = node->right_;
        node->right_ = nullptr;
      } else {
        at = node->parent_;
        delete node;
      }
    }
    root_ = nullptr;
  }

  static const AVLTreeLayout layout;
  static const AVLTreeLinks links;

 private:
  Node* findNode(const K& key) const {
    AVLTreeNodeBase* at = root_;
    while (at) {
      Node* node = static_cast<Node*>(at);
      if (Order::less(key, node->key_))
        at = node->left_;
      else if (Order::less(node->key_, key))
        at = node->right_;
      else
        return node;
    }
    return nullptr;
  }
};

// The node layout is that of a plain structure after the balance of the base, which the offsets rely on.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
template <class K, class V, class Order>
const AVLTreeLayout AVLTree<K, V, Order>::layout = {static_cast<uint32_t>(offsetof(AVLTree, root_))};

template <class K, class V, class Order>
const AVLTreeLinks AVLTree<K, V, Order>::links = {
    static_cast<uint32_t>(offsetof(Node, parent_)),
    static_cast<uint32_t>(offsetof(Node, left_)),
    static_cast<uint32_t>(offsetof(Node, right_)),
};
#pragma GCC diagnostic pop

// A position in an AVLTree, walked in key order.
template <class K, class V, class Order>
class AVLTreeIter : public AVLTreeIterBase {
  using Tree = AVLTree<K, V, Order>;
  using Node = typename Tree::Node;

 public:
  explicit AVLTreeIter(Tree& tree) : AVLTreeIterBase(&Tree::layout, &Tree::links, &tree) {}

  bool first() {
    top();
    downLeft();
    return valid();
  }
  bool last() {
    top();
    downRight();
    return valid();
  }
  bool next() { return bump(true); }
  bool prev() { return bump(false); }
  bool valid() const { return pos_ != nullptr; }

  const K& key() const { return node()->key_; }
  V& value() const { return node()->value_; }

  // Moves to the entry of the key; without one, there is no current node and the result is false.
  bool find(const K& key) {
    seek(key);
    return valid();
  }

  // Removes and frees the current entry; the iterator then has no current node.
  bool remove() {
    AVLTreeNodeBase* removed = AVLTreeIterBase::remove();
    delete static_cast<Node*>(removed);
    return removed != nullptr;
  }

 private:
  friend Tree;

  Node* node() const { return static_cast<Node*>(pos_); }

  // Descends from the root comparing keys. The current node ends at the key's node, or is null with the
  // insert address where the key would be attached. Returns the last node visited.
  AVLTreeNodeBase* seek(const K& key) {
    top();
    AVLTreeNodeBase* visited = nullptr;
    while (pos_) {
      Node* at = node();
      if (Order::less(key, at->key_))
        insertAddr_ = &at->left_;
      else if (Order::less(at->key_, key))
        insertAddr_ = &at->right_;
      else
        return visited;
      visited = pos_;
      pos_ = *insertAddr_;
    }
    return visited;
  }

  bool insert(const K& key, const V& value) {
    AVLTreeNodeBase* parent = seek(key);
    if (pos_) return false;
    *insertAddr_ = new Node(key, value, parent);
    pos_ = parent;
    while (pos_ && adjustBalance()) up();
    invalidate();
    return true;
  }
};

}  // namespace Utils
