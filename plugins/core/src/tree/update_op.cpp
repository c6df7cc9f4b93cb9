/*
 * A visit refreshes texts, then repopulates, and looks at the child count last, so that children
 * just added give the row its open box. It returns false, so the walk goes on.
 */
#include "tree/update_op.h"

#include "jeplugcore/tree.h"
#include "tree/tree_node_impl.h"
#include "tree/tree_view.h"

namespace JEditor {

UpdateOp::UpdateOp(unsigned int flags) : flags_(flags) {}

int UpdateOp::order() { return kBeforeChildren; }

bool UpdateOp::visit(TreeNode* node) {
  TreeNodeImpl* row = TreeView::nodeOf(node->listViewItem());
  if (flags_ & Tree::kRefreshTexts) row->refreshTexts();
  if ((flags_ & Tree::kReloadChildren) && (!row->expandable() || row->isExpanded())) row->treeItem().populate();
  if (row->childCount() > 0) row->setExpandable(true);
  return false;
}

}  // namespace JEditor
