// An operation that a walk of the tree applies to its nodes: it chooses whether each node is visited before
// its children, after them, or not at all (the walk then only descends), and may stop the walk.
#pragma once

#include "jeplugcore/export.h"

namespace JEditor {

class TreeNode;

class JEPLUGCORE_API TreeOp {
 public:
  enum Order { kBeforeChildren = 0, kAfterChildren = 1 };

  virtual ~TreeOp() = default;
  // 0 visits a node before its children, 1 after them; any other value visits no node.
  virtual int order() = 0;
  // True stops the walk.
  virtual bool visit(TreeNode* node) = 0;
};

}  // namespace JEditor
