/*
 * Every row handed to this view is taken to be a TreeNodeImpl, so Qt's item pointers are cast
 * straight to nodes. Sort requests gather in a set and a flag and are worked off as soon as no
 * batch is open. When Qt expands or collapses a row by itself, the signal handler reverses that
 * and passes the wish to the node, while changes made through setExpandedByNode carry a flag that
 * keeps the handler out. The menu is filled anew each time it is about to show, from the node
 * selected at that moment.
 */
#include "tree/tree_view.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStyledItemDelegate>

#include "jemanager/main_window.h"
#include "jemanager/tree_item.h"
#include "tree/open_op.h"
#include "tree/tree_node_impl.h"

namespace JEditor {

namespace {

// Paints a row in its item's text colour; a selected row is white on that colour.
class RowColourDelegate : public QStyledItemDelegate {
 public:
  explicit RowColourDelegate(TreeView& view) : QStyledItemDelegate(&view), view_(view) {}

  // The option comes in const, so the colours go into a copy that the base class then paints with.
  // All three colour groups are set, otherwise the row would fall back to the style's colours when
  // the window loses focus or the view is disabled. An index without a node is painted unchanged.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem coloured(option);
    if (TreeNodeImpl* node = view_.nodeAt(index)) {
      const QColor colour = node->treeItem().textColour();
      for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        coloured.palette.setColor(group, QPalette::Text, colour);
        coloured.palette.setColor(group, QPalette::Highlight, colour);
        coloured.palette.setColor(group, QPalette::HighlightedText, QColor(255, 255, 255));
      }
    }
    QStyledItemDelegate::paint(painter, coloured, index);
  }

 private:
  TreeView& view_;
};

}  // namespace

// Batches may nest: with one inside another the depth runs 1, 2, 1, 0, and the sort happens at the
// step to 0.
TreeView::Batch::Batch(TreeView& view) : view_(view) { ++view_.batchDepth_; }

TreeView::Batch::~Batch() {
  if (--view_.batchDepth_ == 0) view_.sortPending();
}

// Without a main window menu_ stays null, and context menu requests are then ignored. The main
// window's widget owns the menu, so the QPointer turns null if the window deletes it before the
// view goes.
TreeView::TreeView(QWidget* parent, const char* name, MainWindow* mainWindow) : QTreeWidget(parent) {
  setObjectName(QString::fromUtf8(name));
  header()->setSectionsClickable(false);
  setColumnCount(6);
  setHeaderLabels({tr("Item"), tr("Type"), tr("Stored in"), tr("Creator"), QString(), QString()});
  header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  setRootIsDecorated(true);
  setAllColumnsShowFocus(true);
  // setItemDelegate does not take ownership; the delegate is freed because its constructor makes
  // the view its parent.
  setItemDelegate(new RowColourDelegate(*this));
  // Without tracking, move events arrive only while a button is held, and the tool tip would not
  // follow the pointer.
  setMouseTracking(true);
  setContextMenuPolicy(Qt::CustomContextMenu);

  if (mainWindow) {
    menu_ = new QMenu(tr("Tree"), mainWindow->widget());
    mainWindow->insertMenu(MainWindow::kToolsMenu, tr("Tree"), menu_);
    connect(menu_, &QMenu::aboutToShow, this, &TreeView::onAboutToShowTreeMenu);
    connect(menu_, &QMenu::aboutToHide, this, &TreeView::onTreeMenuHidden);
  }
  // A scroll area reports this position in viewport coordinates, so the viewport maps it to the
  // screen position that popup needs.
  connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
    onContextMenuRequested(itemAt(position), viewport()->mapToGlobal(position), columnAt(position.x()));
  });
  connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { onViewToggled(item, true); });
  connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) { onViewToggled(item, false); });
}

TreeView::~TreeView() {
  // The nodes reach back to the view as they go, so they go while it is whole.
  clear();
}

// The cast is unchecked: a plain QTreeWidgetItem added to the view would make it undefined
// behaviour, and the invisible root item must not be passed here. Null stays null.
TreeNodeImpl* TreeView::nodeOf(QTreeWidgetItem* item) { return static_cast<TreeNodeImpl*>(item); }

TreeNodeImpl* TreeView::nodeAt(const QModelIndex& index) const { return nodeOf(itemFromIndex(index)); }

// The operation may add or remove rows, so the next root is remembered by pointer before the visit
// and found again afterwards. The batch holds sorting back, so that a rename during the walk does
// not reorder the roots under it. Returns true when a node's walk was stopped.
bool TreeView::applyToRoots(TreeOp& op) {
  Batch batch(*this);
  for (int index = 0; index < topLevelItemCount();) {
    QTreeWidgetItem* next = topLevelItem(index + 1);
    if (nodeOf(topLevelItem(index))->apply(op)) return true;
    if (!next) break;
    // Usually the next root still stands at index + 1 and no search is needed. If A of A, B, C
    // removes itself, C is at 1 instead of B, and the search finds B at 0. If the next root itself
    // has gone, the search gives -1 and the walk ends.
    index = topLevelItem(index + 1) == next ? index + 1 : indexOfTopLevelItem(next);
    if (index < 0) break;
  }
  return false;
}

void TreeView::highlight(TreeNode* node) {
  if (!node) return;
  QTreeWidgetItem* row = node->listViewItem();
  // Prepending puts the outermost ancestor first, so that the chain is opened from the top down.
  QList<TreeNodeImpl*> ancestors;
  for (QTreeWidgetItem* parent = row->parent(); parent; parent = parent->parent()) {
    ancestors.prepend(nodeOf(parent));
  }
  bool shown = true;
  for (TreeNodeImpl* ancestor : ancestors) {
    // The item may refuse to open, so the result is read back from the row. One closed ancestor is
    // enough to leave the row out of sight.
    if (!ancestor->isExpanded()) ancestor->setOpen(true);
    shown = shown && ancestor->isExpanded();
  }
  clearSelection();
  // Scrolling to a row makes Qt expand its closed parents, which would override a refusal. Such a
  // row is therefore selected below without being scrolled to or made current.
  if (shown) {
    scrollToItem(row);
    setCurrentItem(row);
  }
  row->setSelected(true);
}

// The set absorbs repeats: twenty children added to one parent inside a batch cost one sort.
// Outside a batch the sort follows at once.
void TreeView::markUnsorted(TreeNodeImpl* parent) {
  if (parent) {
    unsorted_.insert(parent);
  } else {
    rootsUnsorted_ = true;
  }
  if (batchDepth_ == 0) sortPending();
}

void TreeView::forget(TreeNodeImpl* node) { unsorted_.remove(node); }

void TreeView::sortChildrenOf(QTreeWidgetItem* parent) {
  parent->sortChildren(0, Qt::AscendingOrder);
  // Sorting moves rows, so the remembered positions must be renewed: children "b" and "a" at 0 and
  // 1 become "a" at 0 and "b" at 1.
  for (int index = 0; index < parent->childCount(); ++index) nodeOf(parent->child(index))->rememberIndex(index);
}

void TreeView::sortPending() {
  if (rootsUnsorted_) sortChildrenOf(invisibleRootItem());
  rootsUnsorted_ = false;
  for (TreeNodeImpl* node : std::as_const(unsorted_)) sortChildrenOf(node);
  unsorted_.clear();
}

// setExpanded emits its signal before it returns, and the flag makes onViewToggled ignore it. The
// former value is put back rather than false, so that a nested call does not lift the flag for the
// outer one.
void TreeView::setExpandedByNode(QTreeWidgetItem* item, bool expanded) {
  const bool outer = nodeExpanding_;
  nodeExpanding_ = true;
  item->setExpanded(expanded);
  nodeExpanding_ = outer;
}

void TreeView::onViewToggled(QTreeWidgetItem* item, bool expanded) {
  if (nodeExpanding_) return;
  // The row has already changed when the signal arrives. A click on a closed node's arrow comes in
  // with true, the row is collapsed again, and the node then decides whether it opens.
  setExpandedByNode(item, !expanded);
  nodeOf(item)->setOpen(expanded);
}

void TreeView::keyPressEvent(QKeyEvent* event) {
  // Key_Enter is the key of the number pad. The base class does not see either key, so it does not
  // activate the item as well.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    onReturnPressed(currentItem());
    event->accept();
    return;
  }
  QTreeWidget::keyPressEvent(event);
}

void TreeView::mouseMoveEvent(QMouseEvent* event) {
  QTreeWidgetItem* row = itemAt(event->position().toPoint());
  // The old tip is cleared first, so that empty space and rows without a tip do not keep the last
  // row's text.
  viewport()->setToolTip(QString());
  if (!row) return;
  const QString tip = nodeOf(row)->treeItem().toolTip();
  if (!tip.isEmpty()) viewport()->setToolTip(tip);
}

void TreeView::onReturnPressed(QTreeWidgetItem* item) {
  if (item) nodeOf(item)->treeItem().returnPressed();
}

// The row under the pointer decides whether the menu opens, but the entries are made for the
// selected node. popup returns at once, so the flag has to be set before it and is read when the
// menu hides.
void TreeView::onContextMenuRequested(QTreeWidgetItem* item, const QPoint& position, int) {
  if (!item || !menu_) return;
  menuFromContext_ = true;
  menu_->popup(position);
}

// A menu opened from the menu bar leaves the holder in place until a later showing with a selected
// node replaces it.
void TreeView::onTreeMenuHidden() {
  if (!menuFromContext_) return;
  menuFromContext_ = false;
  // The chosen entry runs after the menu hides; what it acts on stays alive until then.
  QMetaObject::invokeMethod(
      this, [this] { holder_ = nullptr; }, Qt::QueuedConnection);
}

TreeNodeImpl* TreeView::selectedNode() const {
  const QList<QTreeWidgetItem*> selected = selectedItems();
  return selected.isEmpty() ? nullptr : nodeOf(selected.first());
}

// The old entries are cleared before the holder is replaced, so they do not outlive what they act
// on. With nothing selected both subtree entries still appear, but disabled.
void TreeView::onAboutToShowTreeMenu() {
  menu_->clear();
  TreeNodeImpl* selected = selectedNode();
  if (selected) holder_ = selected->treeItem().contextMenu(menu_);
  // At this point the menu holds just the item's own entries; if there are none, the separator
  // would stand alone at the top.
  if (!menu_->isEmpty()) menu_->addSeparator();
  QAction* expand = menu_->addAction(tr("Expand subtree"), this, &TreeView::onExpandSubtree);
  expand->setEnabled(selected && selected->expandable());
  QAction* collapse = menu_->addAction(tr("Collapse subtree"), this, &TreeView::onCollapseSubtree);
  collapse->setEnabled(selected && selected->isExpanded());
}

// The walk starts at the selected node, so that node opens or closes along with its subtree.
void TreeView::applyOpenToSelection(bool open) {
  TreeNodeImpl* selected = selectedNode();
  if (!selected) return;
  OpenOp op(open);
  selected->apply(op);
}

void TreeView::onExpandSubtree() { applyOpenToSelection(true); }

void TreeView::onCollapseSubtree() { applyOpenToSelection(false); }

}  // namespace JEditor
