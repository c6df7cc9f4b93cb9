// Refreshes the nodes it visits, parents first, so that children a node's populate adds are visited in the
// same walk: flag 1 reloads the children of open nodes and leaves (closed nodes load theirs when they open),
// flag 2 refreshes the texts. A node that has children gets its open box.
#pragma once

#include "jeplugcore/tree_op.h"

namespace JEditor {

class UpdateOp : public TreeOp {
 public:
  explicit UpdateOp(unsigned int flags);
  int order() override;
  bool visit(TreeNode* node) override;

 private:
  unsigned int flags_;
};

}  // namespace JEditor
