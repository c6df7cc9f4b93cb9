/*
 * Sets each visited node open or closed; parents go first because opening may populate children
 * the walk then reaches.
 */
#include "tree/open_op.h"

#include "tree/tree_node_impl.h"
#include "tree/tree_view.h"

namespace JEditor {

OpenOp::OpenOp(bool open) : open_(open ? 1 : 0) {}

int OpenOp::order() { return kBeforeChildren; }

bool OpenOp::visit(TreeNode* node) {
  TreeView::nodeOf(node->listViewItem())->setOpen(open_ != 0);
  return false;
}

}  // namespace JEditor
