// Opens or closes every node it visits, each through the node's open handling; parents are visited first.
#pragma once

#include "jeplugcore/tree_op.h"

namespace JEditor {

class OpenOp : public TreeOp {
 public:
  explicit OpenOp(bool open);
  int order() override;
  bool visit(TreeNode* node) override;

 private:
  int open_;
};

}  // namespace JEditor
