// Walking, rotating and rebalancing intrusive AVL trees through their link layouts.
#include "jutils/avl_tree.h"

#include "jsys/assertion.h"

namespace Utils {

namespace {

// The links lie inside the node at byte offsets taken from the tree's layout. Returning a
// reference lets callers overwrite a link as well as read it.
AVLTreeNodeBase*& linkAt(AVLTreeNodeBase* node, uint32_t offset) {
  return *reinterpret_cast<AVLTreeNodeBase**>(reinterpret_cast<char*>(node) + offset);
}

}  // namespace

AVLTreeNodeBase*& AVLTreeIterBase::parentOf(AVLTreeNodeBase* node) const {
  return linkAt(node, links_->parentOffset);
}

AVLTreeNodeBase*& AVLTreeIterBase::leftOf(AVLTreeNodeBase* node) const { return linkAt(node, links_->leftOffset); }

AVLTreeNodeBase*& AVLTreeIterBase::rightOf(AVLTreeNodeBase* node) const {
  return linkAt(node, links_->rightOffset);
}

AVLTreeNodeBase** AVLTreeIterBase::rootLink() const {
  return reinterpret_cast<AVLTreeNodeBase**>(static_cast<char*>(tree_) + ops_->rootOffset);
}

// The link that points at the node: its parent's left or right link, or the root link.
AVLTreeNodeBase** AVLTreeIterBase::linkTo(AVLTreeNodeBase* node) const {
  JF_ASSERT(node);
  AVLTreeNodeBase* parent = parentOf(node);
  if (!parent) return rootLink();
  return leftOf(parent) == node ? &leftOf(parent) : &rightOf(parent);
}

// On an empty tree pos_ becomes null while insertAddr_ still holds the root link, the place where
// a first node belongs.
void AVLTreeIterBase::top() {
  JF_ASSERT(ops_);
  insertAddr_ = rootLink();
  pos_ = *insertAddr_;
}

void AVLTreeIterBase::downLeft() {
  if (!pos_) return;
  while (leftOf(pos_)) {
    insertAddr_ = &leftOf(pos_);
    pos_ = *insertAddr_;
  }
}

void AVLTreeIterBase::downRight() {
  if (!pos_) return;
  while (rightOf(pos_)) {
    insertAddr_ = &rightOf(pos_);
    pos_ = *insertAddr_;
  }
}

// here() runs before the climb, so insertAddr_ ends as the parent's link to the node just left,
// which is the state adjustBalance expects. At the root the result is false and pos_ is null.
bool AVLTreeIterBase::up() {
  if (!pos_) return false;
  here();
  pos_ = parentOf(pos_);
  return pos_ != nullptr;
}

// Steps to the in-order neighbour: into the child on the wanted side and then fully down the other
// way, or, without such a child, up until the climb comes from the opposite side. With 2 over 1
// and 3, going forward from 1 stops at 2, while from 3 it climbs past 2 and returns false.
bool AVLTreeIterBase::bump(bool forward) {
  if (!pos_) return false;
  AVLTreeNodeBase*& (AVLTreeIterBase::*toward)(AVLTreeNodeBase*) const =
      forward ? &AVLTreeIterBase::rightOf : &AVLTreeIterBase::leftOf;
  if ((this->*toward)(pos_)) {
    insertAddr_ = &(this->*toward)(pos_);
    pos_ = *insertAddr_;
    if (forward)
      downLeft();
    else
      downRight();
    return true;
  }
  AVLTreeNodeBase* child = pos_;
  AVLTreeNodeBase* parent = parentOf(child);
  while (parent && (this->*toward)(parent) == child) {
    child = parent;
    parent = parentOf(parent);
  }
  pos_ = parent;
  insertAddr_ = parent ? linkTo(parent) : nullptr;
  return pos_ != nullptr;
}

// Points insertAddr_ at the link that holds pos_ and returns -1 for a left child, 1 for a right
// child and 0 for the root, whose sibling link is reported as null.
int AVLTreeIterBase::here(AVLTreeNodeBase*** siblingLink) {
  JF_ASSERT(pos_);
  AVLTreeNodeBase* parent = parentOf(pos_);
  AVLTreeNodeBase** sibling = nullptr;
  int side = 0;
  if (!parent) {
    insertAddr_ = rootLink();
  } else if (leftOf(parent) == pos_) {
    insertAddr_ = &leftOf(parent);
    sibling = &rightOf(parent);
    side = -1;
  } else {
    insertAddr_ = &rightOf(parent);
    sibling = &leftOf(parent);
    side = 1;
  }
  if (siblingLink) *siblingLink = sibling;
  return side;
}

// Lifts the right child into the link at insertAddr_ and leaves the balances to the caller. The
// child's left subtree moves under the old root, which keeps the in-order sequence.
void AVLTreeIterBase::rotateLeft() {
  JF_ASSERT(insertAddr_ && *insertAddr_);
  AVLTreeNodeBase* node = *insertAddr_;
  AVLTreeNodeBase* rChild = rightOf(node);
  JF_ASSERT(rChild);
  AVLTreeNodeBase* inner = leftOf(rChild);
  rightOf(node) = inner;
  if (inner) parentOf(inner) = node;
  leftOf(rChild) = node;
  parentOf(rChild) = parentOf(node);
  parentOf(node) = rChild;
  *insertAddr_ = rChild;
  pos_ = rChild;
}

void AVLTreeIterBase::rotateRight() {
  JF_ASSERT(insertAddr_ && *insertAddr_);
  AVLTreeNodeBase* node = *insertAddr_;
  AVLTreeNodeBase* lChild = leftOf(node);
  JF_ASSERT(lChild);
  AVLTreeNodeBase* inner = rightOf(lChild);
  leftOf(node) = inner;
  if (inner) parentOf(inner) = node;
  rightOf(lChild) = node;
  parentOf(lChild) = parentOf(node);
  parentOf(node) = lChild;
  *insertAddr_ = lChild;
  pos_ = lChild;
}

// The node at the insert address leans left (balance -1) and its left subtree has become two levels
// taller than its right one. Afterwards the subtree's new root is the current node.
void AVLTreeIterBase::leftBalance() {
  JF_ASSERT(insertAddr_ && *insertAddr_);
  JF_ASSERT((*insertAddr_)->balance_ != 0);
  AVLTreeNodeBase* node = *insertAddr_;
  AVLTreeNodeBase* leftNode = leftOf(node);
  JF_ASSERT(leftNode);
  // One rotation is enough unless the left child leans right. If the right side has height h, a
  // level left child has two subtrees of h+1, so the old root ends at -1, the new one at 1, and
  // the height stays h+3. A left-leaning child levels both and the subtree loses a level.
  if (leftNode->balance_ <= 0) {
    const bool leftWasLevel = leftNode->balance_ == 0;
    rotateRight();
    node->balance_ = leftWasLevel ? -1 : 0;
    leftNode->balance_ = leftWasLevel ? 1 : 0;
    return;
  }
  // A right-leaning left child needs two rotations, which bring its own right child to the top.
  // nodeLink lies above the rotated nodes, so it stays usable for the second one.
  AVLTreeNodeBase* inner = rightOf(leftNode);
  AVLTreeNodeBase** nodeLink = insertAddr_;
  insertAddr_ = &leftOf(node);
  rotateLeft();
  insertAddr_ = nodeLink;
  rotateRight();
  // The two lowered nodes share inner's subtrees. If inner leaned left, node gets the shorter one
  // and ends at 1; if it leaned right, leftNode gets the shorter one and ends at -1.
  node->balance_ = inner->balance_ < 0 ? 1 : 0;
  leftNode->balance_ = inner->balance_ > 0 ? -1 : 0;
  inner->balance_ = 0;
}

// The mirror of leftBalance: the node leans right and its right subtree has become two levels taller.
void AVLTreeIterBase::rightBalance() {
  JF_ASSERT(insertAddr_ && *insertAddr_);
  JF_ASSERT((*insertAddr_)->balance_ != 0);
  AVLTreeNodeBase* node = *insertAddr_;
  AVLTreeNodeBase* rightNode = rightOf(node);
  JF_ASSERT(rightNode);
  if (rightNode->balance_ >= 0) {
    const bool rightWasLevel = rightNode->balance_ == 0;
    rotateLeft();
    node->balance_ = rightWasLevel ? 1 : 0;
    rightNode->balance_ = rightWasLevel ? -1 : 0;
    return;
  }
  AVLTreeNodeBase* inner = leftOf(rightNode);
  AVLTreeNodeBase** nodeLink = insertAddr_;
  insertAddr_ = &rightOf(node);
  rotateRight();
  insertAddr_ = nodeLink;
  rotateLeft();
  node->balance_ = inner->balance_ > 0 ? -1 : 0;
  rightNode->balance_ = inner->balance_ < 0 ? 1 : 0;
  inner->balance_ = 0;
}

// Records that the subtree behind insertAddr_ grew by one level. True means that the subtree at
// pos_ grew too and the caller must go on at its parent; filling the shorter side or rotating ends
// the work.
bool AVLTreeIterBase::adjustBalance() {
  JF_ASSERT(pos_);
  JF_ASSERT(insertAddr_ && *insertAddr_);
  const int grownSide = insertAddr_ == &leftOf(pos_) ? -1 : 1;
  const int old = pos_->balance_;
  if (old == 0) {
    pos_->balance_ = grownSide;
    return true;
  }
  if (old != grownSide) {
    pos_->balance_ = 0;
    return false;
  }
  here();
  if (grownSide < 0)
    leftBalance();
  else
    rightBalance();
  return false;
}

// Gives the node, which has two children, the place of its in-order predecessor and the other way round;
// the payloads stay where they are, only the links and balances change.
void AVLTreeIterBase::swapWithPredecessor(AVLTreeNodeBase* node) {
  AVLTreeNodeBase* pred = leftOf(node);
  while (rightOf(pred)) pred = rightOf(pred);
  // The old links are read before any is written, since the writes below destroy them.
  AVLTreeNodeBase** nodeLink = linkTo(node);
  AVLTreeNodeBase* nodeParent = parentOf(node);
  AVLTreeNodeBase* nodeLeft = leftOf(node);
  AVLTreeNodeBase* nodeRight = rightOf(node);
  AVLTreeNodeBase* predParent = parentOf(pred);
  AVLTreeNodeBase* predLeft = leftOf(pred);
  const int balance = node->balance_;
  node->balance_ = pred->balance_;
  pred->balance_ = balance;

  *nodeLink = pred;
  parentOf(pred) = nodeParent;
  rightOf(pred) = nodeRight;
  parentOf(nodeRight) = pred;
  // When the predecessor is the node's own left child, the general path would make it a child of
  // itself.
  if (predParent == node) {
    leftOf(pred) = node;
    parentOf(node) = pred;
  } else {
    leftOf(pred) = nodeLeft;
    parentOf(nodeLeft) = pred;
    rightOf(predParent) = node;
    parentOf(node) = predParent;
  }
  leftOf(node) = predLeft;
  if (predLeft) parentOf(predLeft) = node;
  rightOf(node) = nullptr;
}

// Walks up from the current node, whose subtree on the given side has just become one level shorter,
// until a subtree keeps its height.
void AVLTreeIterBase::rebalanceAfterRemoval(int shortenedSide) {
  int side = shortenedSide;
  while (pos_) {
    const int old = pos_->balance_;
    // A level node now leans away from the shortened side but keeps its height, so nothing above
    // it changes.
    if (old == 0) {
      pos_->balance_ = -side;
      return;
    }
    if (old == side) {
      pos_->balance_ = 0;
    } else {
      AVLTreeNodeBase* sibNode = side < 0 ? rightOf(pos_) : leftOf(pos_);
      JF_ASSERT(sibNode);
      here();
      if (side < 0)
        rightBalance();
      else
        leftBalance();
      // The rotation leaves pos_ at the new subtree root. A nonzero balance there means the height
      // did not drop; zero means a level was lost and the climb goes on.
      if (pos_->balance_ != 0) return;
    }
    side = here();
    pos_ = parentOf(pos_);
  }
}

AVLTreeNodeBase* AVLTreeIterBase::remove() {
  AVLTreeNodeBase* node = pos_;
  if (!node) return nullptr;
  if (leftOf(node) && rightOf(node)) swapWithPredecessor(node);
  AVLTreeNodeBase* child = leftOf(node) ? leftOf(node) : rightOf(node);
  AVLTreeNodeBase* parent = parentOf(node);
  // Taken after the swap, when the node has at most one child: here() finds its present link and
  // tells which side of the parent gets shorter.
  const int side = here();
  *insertAddr_ = child;
  if (child) parentOf(child) = parent;
  pos_ = parent;
  rebalanceAfterRemoval(side);
  parentOf(node) = nullptr;
  leftOf(node) = nullptr;
  rightOf(node) = nullptr;
  node->balance_ = 0;
  invalidate();
  return node;
}

// Keeps the tree and its layouts, so top() can be called again, which after init() would fail its
// assertion.
void AVLTreeIterBase::invalidate() {
  pos_ = nullptr;
  insertAddr_ = nullptr;
}

void AVLTreeIterBase::init() {
  ops_ = nullptr;
  links_ = nullptr;
  tree_ = nullptr;
  pos_ = nullptr;
  insertAddr_ = nullptr;
}

}  // namespace Utils
