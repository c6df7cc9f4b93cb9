// The tree tool's six-column view of the tree nodes. Siblings show sorted by their first column; nodes added
// or renamed inside a batch are sorted once when the outermost batch ends. Every open and close goes through
// the node's open handling: an expansion the view makes by itself is undone and handed to the node. The
// "Tree" menu, both the Tools menu's entry and the context menu, holds the selected item's entries and the
// Expand and Collapse subtree entries; the item's holder keeps what its entries need while the menu is used.
#pragma once

#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTreeWidget>

#include "jemanager/ref_holder.h"

namespace JEditor {

class MainWindow;
class TreeNode;
class TreeNodeImpl;
class TreeOp;

class TreeView : public QTreeWidget {
  Q_OBJECT

 public:
  // Sorting waits while a batch lives; the outermost one sorts what its nodes changed.
  class Batch {
   public:
    explicit Batch(TreeView& view);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    TreeView& view_;
  };

  // The "Tree" menu goes into the main window's Tools menu, when there is a main window.
  TreeView(QWidget* parent, const char* name, MainWindow* mainWindow);
  ~TreeView() override;

  static TreeNodeImpl* nodeOf(QTreeWidgetItem* item);
  TreeNodeImpl* nodeAt(const QModelIndex& index) const;
  // Walks each top-level node in turn until a walk is stopped.
  bool applyToRoots(TreeOp& op);
  void highlight(TreeNode* node);
  // The children of the node (null: the top-level nodes) are to be sorted; the node leaves the list when it
  // goes.
  void markUnsorted(TreeNodeImpl* parent);
  void forget(TreeNodeImpl* node);
  // Expands or collapses the row as the node's open handling decided.
  void setExpandedByNode(QTreeWidgetItem* item, bool expanded);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private slots:
  void onReturnPressed(QTreeWidgetItem* item);
  void onContextMenuRequested(QTreeWidgetItem* item, const QPoint& position, int column);
  void onAboutToShowTreeMenu();
  void onExpandSubtree();
  void onCollapseSubtree();

 private:
  void onViewToggled(QTreeWidgetItem* item, bool expanded);
  void onTreeMenuHidden();
  void applyOpenToSelection(bool open);
  TreeNodeImpl* selectedNode() const;
  void sortChildrenOf(QTreeWidgetItem* parent);
  void sortPending();

  QPointer<QMenu> menu_;
  Utils::Ref<RefHolder> holder_;
  bool menuFromContext_ = false;
  bool nodeExpanding_ = false;
  int batchDepth_ = 0;
  bool rootsUnsorted_ = false;
  QSet<TreeNodeImpl*> unsorted_;
};

}  // namespace JEditor
