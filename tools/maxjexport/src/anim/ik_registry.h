// The animation ranges of the IK chains of a scene: before the export, every node is shown to the registry,
// which keeps, for each node whose transform is an IK chain controller, the span of the animation of the
// chain node and its ancestors up to the enclosing heart; a node that IK moves is sampled over the range of
// the chain that drives it.
#pragma once

#include "jutils/avl_tree.h"
#include "jutils/object.h"
#include "maxsdk/max_types.h"

class INode;

class IKRegistry : public Utils::Object {
 public:
  // Records the node when its transform controller is an IK chain controller.
  void registerNode(INode* node);
  // Every node of the subtree, parents before children, children in order.
  void registerTree(INode* root);
  // For a node whose transform controller is an IK controller: the range of the first registered chain that
  // drives it.
  bool rangeFor(INode* node, Interval& range);

 private:
  Utils::AVLTree<INode*, Interval> ranges_;
};
