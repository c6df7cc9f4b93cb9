// The nodes of the tree: every open and close asks the item, opening populates and a node left without
// children becomes a leaf, closing keeps the children unless the item rebuilds them; the view's own
// expansions go the same way. Updates by flags over open, closed and leaf nodes; highlight; deleting a node.
#include <gtest/gtest.h>

#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>

#include "core_test_support.h"
#include "jeplugcore/tree_op.h"

namespace {

using CoreTest::CountingItem;

// Starts each test with one closed top-level row, Root, whose children are planned on the item but
// are not rows yet, since the load alone populates nothing. Tests change the item's switches,
// drive the row or the tree, and compare the item's counters with what the view shows.
class TreeNodes : public CoreTest::Editor {
 protected:
  void SetUp() override {
    Editor::SetUp();
    // A skip in the base's SetUp only returns from that call, so it has to be asked for here
    // before the tree is used.
    if (IsSkipped()) return;
    // Planned as b, then a, so that plan order and shown order differ: child(0) is b in row 1,
    // child(1) is a in row 0.
    root_->addPlanned(QStringLiteral("b"));
    root_->addPlanned(QStringLiteral("a"))->addPlanned(QStringLiteral("a1"));
    addRoots({{"test/root", root_}});
    tree()->load();
    ASSERT_EQ(view()->topLevelItemCount(), 1);
  }

  QTreeWidgetItem* rootRow() { return view()->topLevelItem(0); }
  JEditor::TreeNode* rootNode() { return root_->treeNode(); }
  CountingItem* child(size_t index) { return root_->children[index].get(); }

  Utils::Ref<CountingItem> root_ = new CountingItem(QStringLiteral("Root"));
};

TEST_F(TreeNodes, AnOpenOrCloseTheItemRefusesLeavesTheNodeAsItWas) {
  root_->allowOpening = false;
  rootRow()->setExpanded(true);
  EXPECT_FALSE(rootRow()->isExpanded()) << "the view's own expansion is undone";
  // A single entry: undoing the expansion collapses the row but is not put to the item as a close.
  EXPECT_EQ(root_->asked, std::vector<bool>{true});
  EXPECT_EQ(root_->populates, 0);

  root_->allowOpening = true;
  rootRow()->setExpanded(true);
  EXPECT_TRUE(rootRow()->isExpanded());
  EXPECT_EQ(root_->populates, 1);
  EXPECT_EQ(rowTexts(rootRow()), (QStringList{"a", "b"})) << "children show sorted";

  root_->allowClosing = false;
  rootRow()->setExpanded(false);
  EXPECT_TRUE(rootRow()->isExpanded());
  EXPECT_EQ(root_->asked, (std::vector<bool>{true, true, false}));
}

TEST_F(TreeNodes, AnEmptyPopulateMakesALeafAndClosingKeepsOrDropsTheChildren) {
  root_->rebuild = false;
  rootRow()->setExpanded(true);
  rootRow()->setExpanded(false);
  EXPECT_FALSE(rootRow()->isExpanded());
  EXPECT_EQ(rootRow()->childCount(), 2) << "children survive a close";
  rootRow()->setExpanded(true);
  EXPECT_EQ(root_->populates, 2) << "re-opening populates again";
  EXPECT_EQ(rowTexts(rootRow()), (QStringList{"a", "b"})) << "with the children still there";

  // Row 1 is b, child(0), for which nothing is planned, so its populate adds no rows.
  QTreeWidgetItem* leaf = rootRow()->child(1);
  leaf->setExpanded(true);
  EXPECT_EQ(child(0)->populates, 1);
  EXPECT_FALSE(leaf->isExpanded());
  EXPECT_EQ(leaf->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator) << "it lost its open box";

  // With rebuild set the close drops the rows, so the leaf pointer taken above must not be used
  // from here on; the items themselves live on in root_->children.
  root_->rebuild = true;
  rootRow()->setExpanded(false);
  EXPECT_EQ(rootRow()->childCount(), 0);
  EXPECT_EQ(child(0)->node(), nullptr);
  rootRow()->setExpanded(true);
  EXPECT_EQ(rootRow()->childCount(), 2) << "rebuilt on the next open";
}

TEST_F(TreeNodes, UpdatesByFlagsReachOpenNodesAndLeavesAndVisitWhatPopulateAdds) {
  child(0)->canExpand = false;
  rootRow()->setExpanded(true);
  CountingItem* itemA = child(1);
  ASSERT_EQ(rootRow()->child(0)->text(0), "a");

  root_->name = QStringLiteral("Root 2");
  itemA->name = QStringLiteral("c");
  tree()->update(2);
  EXPECT_EQ(rootRow()->text(0), "Root 2");
  EXPECT_EQ(rowTexts(rootRow()), (QStringList{"b", "c"})) << "a renamed row moves to its place";
  EXPECT_EQ(root_->populates, 1) << "flag 2 only refreshes texts";
  EXPECT_EQ(itemA->populates, 0);

  tree()->update(1);
  EXPECT_EQ(root_->populates, 2) << "an open node populates";
  EXPECT_EQ(itemA->populates, 0) << "a closed expandable node waits for its open";
  EXPECT_EQ(child(0)->populates, 1) << "a leaf populates";

  // A leaf whose populate adds a child that has a child of its own: both are visited in the same walk.
  CountingItem* grandchild = child(0)->addPlanned(QStringLiteral("b1"));
  // A leaf is populated by an update while a closed expandable node is not, so b1 must be a leaf
  // for b11 to appear in the same walk.
  grandchild->canExpand = false;
  grandchild->addPlanned(QStringLiteral("b11"));
  const int textsBefore = grandchild->texts;
  tree()->update();
  QTreeWidgetItem* b = rootRow()->child(0);
  ASSERT_EQ(b->text(0), "b");
  ASSERT_EQ(b->childCount(), 1);
  EXPECT_EQ(b->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator) << "a node with children can open";
  EXPECT_EQ(grandchild->populates, 1) << "the new leaf was visited in the walk that made it";
  EXPECT_GT(grandchild->texts, textsBefore + 1);
  EXPECT_EQ(b->child(0)->childCount(), 1);
  EXPECT_FALSE(b->isExpanded()) << "an update opens nothing";

  // Order 1 visits a node after its children, and a visit that returns true ends the walk, which
  // apply then reports as true. Here b11, b1 and b return false and c returns true, so Root is
  // never reached; a1 is missing because c was never opened.
  struct Count : JEditor::TreeOp {
    int order() override { return 1; }
    bool visit(JEditor::TreeNode* node) override {
      visited.append(node->listViewItem()->text(0));
      return node->listViewItem()->text(0) == "c";
    }
    QStringList visited;
  } count;
  EXPECT_TRUE(tree()->apply(count));
  EXPECT_EQ(count.visited, (QStringList{"b11", "b1", "b", "c"})) << "after the children, stopped at c";
}

TEST_F(TreeNodes, HighlightOpensTheClosedAncestorsAndSelectsTheRowAndDeletingANodeRemovesItsSubtree) {
  rootRow()->setExpanded(true);
  QTreeWidgetItem* a = rootRow()->child(0);
  // Opening both levels makes the rows down to a1. The closes then have to keep them, as a and
  // a1's node are used again below.
  a->setExpanded(true);
  CountingItem* a1 = child(1)->children[0].get();
  a->setExpanded(false);
  rootRow()->setExpanded(false);

  tree()->highlight(a1->treeNode());
  EXPECT_TRUE(rootRow()->isExpanded());
  EXPECT_TRUE(a->isExpanded());
  EXPECT_EQ(view()->selectedItems(), QList<QTreeWidgetItem*>{a1->node()});
  // The last question put to a before the highlight was for its close, false, so a true at the end
  // comes from the highlight.
  EXPECT_EQ(child(1)->asked.back(), true) << "each through its item";

  const Utils::Ref<CountingItem> itemA = child(1);
  delete itemA->treeNode();
  EXPECT_EQ(rowTexts(rootRow()), QStringList{"b"});
  EXPECT_EQ(itemA->node(), nullptr);
  EXPECT_EQ(a1->node(), nullptr) << "its subtree went with it";
  EXPECT_EQ(root_->treeNode()->firstChild()->nextSibling(), nullptr);
}

TEST_F(TreeNodes, ReturnGoesToTheItemAndRowsPaintInTheirItemsColour) {
  rootRow()->setExpanded(true);
  view()->setCurrentItem(rootRow());
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(view(), &press);
  EXPECT_EQ(root_->returns, 1);

  child(0)->colour = QColor(255, 0, 0);
  child(0)->name = QStringLiteral("bbbbbbbbbbbbbbbb");
  tree()->update(2);
  dock()->resize(400, 400);
  const QImage shot = view()->viewport()->grab().toImage();
  const QRect row = view()->visualItemRect(rootRow()->child(1));
  bool red = false;
  // visualItemRect gives viewport coordinates, which fit the viewport's grab. One pixel with red
  // above 200 and green below 60 is enough: a white background (255, 255, 255) fails on green and
  // black text (0, 0, 0) on red.
  for (int x = row.left(); x < row.right(); ++x) {
    for (int y = row.top(); y < row.bottom(); ++y) red = red || (qRed(shot.pixel(x, y)) > 200 &&
                                                                 qGreen(shot.pixel(x, y)) < 60);
  }
  EXPECT_TRUE(red) << "the row's text is in its item's colour";
}

}  // namespace
