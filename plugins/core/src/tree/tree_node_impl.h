// A row of the tree view and the node of one tree item: it keeps a reference to the item for its lifetime,
// shows the item's texts and picture, asks the item before it opens or closes and lets it populate the
// children, and walks its subtree for tree operations.
#pragma once

#include <QtWidgets/QTreeWidgetItem>

#include "jemanager/tree_item.h"
#include "jeplugcore/tree_node.h"

namespace JEditor {

class TreeView;

class TreeNodeImpl : public QTreeWidgetItem, public TreeNode {
 public:
  // A top-level node of the view.
  TreeNodeImpl(TreeView& treeView, const Utils::Ref<TreeItem>& item);
  // A child node, after the parent's other children.
  TreeNodeImpl(TreeNodeImpl& parent, const Utils::Ref<TreeItem>& item);
  ~TreeNodeImpl() override;

  Utils::Ref<TreeItem> item() override;
  QTreeWidgetItem* listViewItem() override;
  TreeNode* addChild(const Utils::Ref<TreeItem>& item) override;
  bool apply(TreeOp& op) override;
  TreeNode* firstChild() override;
  TreeNode* nextSibling() override;
  TreeNode* parent() override;
  void repaint(bool withChildren) override;
  void update() override;
  void update(unsigned int flags) override;

  TreeItem& treeItem() { return *item_; }
  // The item decides: opening populates the node first, and a node left without children becomes a leaf;
  // closing drops the children when the item rebuilds them on open.
  void setOpen(bool open);
  void refreshTexts();
  bool expandable() const;
  void setExpandable(bool expandable);
  // Where the node stands among its siblings, kept so that a walk from sibling to sibling need not search.
  void rememberIndex(int index) { index_ = index; }

 private:
  void setUp();
  QTreeWidgetItem* container();
  int indexInParent();

  TreeView& view_;
  Utils::Ref<TreeItem> item_;
  int index_ = 0;
};

}  // namespace JEditor
