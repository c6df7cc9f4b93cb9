#include "jview/timed_actions.h"

#include <vector>

namespace JServerHelpers {

namespace {

using NodePointer = std::unique_ptr<TimedActionHeap::Node>;

// A missing child counts as rank 0, like a new node.
int rankOf(const NodePointer& node) { return node ? node->rank : 0; }

// Walks down both right spines taking the earlier root (the first heap's on equal times) until one heap is
// used up, then relinks the nodes taken from the last to the first over the rest of the other heap.
NodePointer merge(NodePointer first, NodePointer second) {
  std::vector<NodePointer> taken;
  while (first && second) {
    NodePointer& earlier = second->action.time < first->action.time ? second : first;
    NodePointer node = std::move(earlier);
    earlier = std::move(node->right);
    taken.push_back(std::move(node));
  }
  NodePointer merged = first ? std::move(first) : std::move(second);
  while (!taken.empty()) {
    NodePointer node = std::move(taken.back());
    taken.pop_back();
    if (rankOf(node->left) < rankOf(merged)) {
      node->rank = rankOf(node->left) + 1;
      node->right = std::move(node->left);
      node->left = std::move(merged);
    } else {
      node->rank = rankOf(merged) + 1;
      node->right = std::move(merged);
    }
    merged = std::move(node);
  }
  return merged;
}

}  // namespace

void TimedActionHeap::add(TimedAction action) {
  root_ = merge(std::move(root_), std::make_unique<Node>(std::move(action)));
}

TimedAction TimedActionHeap::take() {
  NodePointer root = std::move(root_);
  root_ = merge(std::move(root->left), std::move(root->right));
  return std::move(root->action);
}

}  // namespace JServerHelpers
