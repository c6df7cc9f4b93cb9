// A node of the tree tool's view: it shows one tree item and holds one reference to it. Items walk their
// nodes to add children while they populate and to find an object's row; deleting a node removes its row
// and its whole subtree from the view.
#pragma once

#include "jeplugcore/export.h"
#include "jutils/object.h"

class QTreeWidgetItem;

namespace JEditor {

class TreeItem;
class TreeOp;

class JEPLUGCORE_API TreeNode {
 public:
  virtual ~TreeNode() = default;
  virtual Utils::Ref<TreeItem> item() = 0;
  virtual QTreeWidgetItem* listViewItem() = 0;
  // A new child node, shown after the existing children until the view sorts them, for the item.
  virtual TreeNode* addChild(const Utils::Ref<TreeItem>& item) = 0;
  // Walks the node and its subtree in the op's order; true when a visit stopped the walk.
  virtual bool apply(TreeOp& op) = 0;
  virtual TreeNode* firstChild() = 0;
  virtual TreeNode* nextSibling() = 0;
  virtual TreeNode* parent() = 0;
  // Repaints the row, and with `children` every row below it.
  virtual void repaint(bool children) = 0;
  // Reloads the children and refreshes the texts of the node and its subtree.
  virtual void update() = 0;
  // The same by flags: 1 reloads the children of open nodes and leaves, 2 refreshes the texts.
  virtual void update(unsigned int flags) = 0;
};

}  // namespace JEditor
