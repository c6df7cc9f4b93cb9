/*
 * Ties a tree item, which supplies the data, to a row of the tree widget, which shows it.
 * Construction links the two and fills the row, and destruction undoes the link. Children are
 * asked for when a node opens, and operations walk the rows recursively even if a visit changes
 * them.
 */
#include "tree/tree_node_impl.h"

#include <QtGui/QIcon>
#include <QtGui/QPixmap>

#include "jeplugcore/tree.h"
#include "jeplugcore/tree_op.h"
#include "tree/tree_view.h"
#include "tree/update_op.h"

namespace JEditor {

TreeNodeImpl::TreeNodeImpl(TreeView& treeView, const Utils::Ref<TreeItem>& item)
    : QTreeWidgetItem(&treeView, UserType), view_(treeView), item_(item) {
  setUp();
}

TreeNodeImpl::TreeNodeImpl(TreeNodeImpl& parent, const Utils::Ref<TreeItem>& item)
    : QTreeWidgetItem(&parent, UserType), view_(parent.view_), item_(item) {
  setUp();
}

TreeNodeImpl::~TreeNodeImpl() {
  view_.forget(this);
  // Another node may have taken over the item since, and its link must stay.
  if (item_->node() == this) item_->setNode(nullptr);
}

// The first text refresh marks the new row for sorting among its siblings.
void TreeNodeImpl::setUp() {
  TreeView::Batch batch(view_);
  // A new row is taken to be the last, so among 3 siblings it gets index 2; indexInParent corrects
  // this if sorting moves it.
  index_ = container()->childCount() - 1;
  item_->setNode(this);
  if (QPixmap* pixmap = item_->pixmap()) setIcon(0, QIcon(*pixmap));
  refreshTexts();
  setExpandable(item_->expandable());
}

Utils::Ref<TreeItem> TreeNodeImpl::item() { return item_; }

QTreeWidgetItem* TreeNodeImpl::listViewItem() { return this; }

TreeNode* TreeNodeImpl::addChild(const Utils::Ref<TreeItem>& item) { return new TreeNodeImpl(*this, item); }

// A true result from any visit ends the whole walk and is passed up through the callers.
bool TreeNodeImpl::apply(TreeOp& op) {
  TreeView::Batch batch(view_);
  const int order = op.order();
  if (order == TreeOp::kBeforeChildren && op.visit(this)) return true;
  for (int index = 0; index < childCount();) {
    // The next row is noted first, since the operation may delete or move the current one.
    QTreeWidgetItem* next = child(index + 1);
    if (TreeView::nodeOf(child(index))->apply(op)) return true;
    if (!next) break;
    // With rows A, B and C, after A the walk wants B. If A stayed, child(1) is B; if A was
    // deleted, child(1) is C and the search finds B at 0.
    index = child(index + 1) == next ? index + 1 : indexOfChild(next);
    if (index < 0) break;
  }
  return order == TreeOp::kAfterChildren && op.visit(this);
}

TreeNode* TreeNodeImpl::firstChild() { return childCount() > 0 ? TreeView::nodeOf(child(0)) : nullptr; }

// Top-level rows have no parent item, so the invisible root stands in and sibling code needs no
// special case.
QTreeWidgetItem* TreeNodeImpl::container() {
  QTreeWidgetItem* above = QTreeWidgetItem::parent();
  return above ? above : view_.invisibleRootItem();
}

int TreeNodeImpl::indexInParent() {
  QTreeWidgetItem* siblings = container();
  // The kept index is tried first, and the linear search runs only when the row has moved.
  if (siblings->child(index_) != this) index_ = siblings->indexOfChild(this);
  return index_;
}

TreeNode* TreeNodeImpl::nextSibling() {
  const int index = indexInParent();
  QTreeWidgetItem* next = index < 0 ? nullptr : container()->child(index + 1);
  return next ? TreeView::nodeOf(next) : nullptr;
}

TreeNode* TreeNodeImpl::parent() {
  QTreeWidgetItem* above = QTreeWidgetItem::parent();
  return above ? TreeView::nodeOf(above) : nullptr;
}

void TreeNodeImpl::repaint(bool withChildren) {
  view_.viewport()->update(view_.visualItemRect(this));
  if (!withChildren) return;
  for (int index = 0; index < childCount(); ++index) TreeView::nodeOf(child(index))->repaint(true);
}

void TreeNodeImpl::update() { update(Tree::kUpdateAll); }

void TreeNodeImpl::update(unsigned int flags) {
  UpdateOp op(flags);
  apply(op);
}

void TreeNodeImpl::setOpen(bool open) {
  if (!item_->allowOpen(open)) return;
  TreeView::Batch batch(view_);
  if (open) {
    item_->populate();
    // An item that yields no children loses its expand mark and stays closed.
    if (childCount() == 0) {
      setExpandable(false);
      return;
    }
  } else if (item_->rebuildOnOpen()) {
    while (childCount() > 0) delete child(0);
  }
  view_.setExpandedByNode(this, open);
}

void TreeNodeImpl::refreshTexts() {
  const QString name = item_->text();
  const QString shown = name.isEmpty() ? QStringLiteral("<unnamed>") : name;
  if (shown != text(0)) {
    setText(0, shown);
    // Only a changed name calls for sorting; a top-level row passes null for its parent.
    view_.markUnsorted(static_cast<TreeNodeImpl*>(QTreeWidgetItem::parent()));
  }
  setText(1, item_->typeText());
  // The item's columns 0 to 3 land in view columns 2 to 5, after name and type.
  for (int index = 0; index < 4; ++index) setText(index + 2, item_->columnText(index));
}

bool TreeNodeImpl::expandable() const { return childIndicatorPolicy() == ShowIndicator; }

void TreeNodeImpl::setExpandable(bool expandable) {
  setChildIndicatorPolicy(expandable ? ShowIndicator : DontShowIndicator);
}

}  // namespace JEditor
