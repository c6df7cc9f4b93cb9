// The tree's window and menus: the dock "Tree" bound to its help page, floating at 300 by 300 with F1 bound
// once and unbound when docked; the "Tree &Refresh" entry; the "Tree" menu filled from the selected item with
// Expand and Collapse subtree enabled as the selection allows and the item's holder kept while the menu is
// used; tool tips that follow the mouse.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QShortcut>
#include <QtWidgets/QApplication>

#include "core_test_support.h"

namespace {

using CoreTest::CountingItem;

// Loads two closed rows, Leaf and Root, where Root has menu entries, a tip and two levels planned
// below it and Leaf has none of these. The tests select or open rows and then look at the menu,
// the dock or the tool tip.
class TreeWindow : public CoreTest::Editor {
 protected:
  void SetUp() override {
    Editor::SetUp();
    if (IsSkipped()) return;
    root_->menuEntries = QStringList{"Properties", "Delete"};
    root_->holdersAlive = &holdersAlive_;
    root_->tip = QStringLiteral("The root");
    CountingItem* middle = root_->addPlanned(QStringLiteral("middle"));
    middle->addPlanned(QStringLiteral("bottom"))->canExpand = false;
    leaf_->canExpand = false;
    addRoots({{"test/root", root_}, {"test/leaf", leaf_}});
    tree()->load();
    ASSERT_EQ(rowTexts(), (QStringList{"Leaf", "Root"}));
  }

  // Asked of the item each time, so it follows the row that the item has now.
  QTreeWidgetItem* rootRow() { return root_->node(); }
  QStringList shownMenu() {
    // Emitting the signal fills the menu without a popup; in the result " (off)" marks a disabled
    // entry and "-" a separator.
    emit treeMenu()->aboutToShow();
    return entries(treeMenu());
  }

  Utils::Ref<CountingItem> root_ = new CountingItem(QStringLiteral("Root"));
  Utils::Ref<CountingItem> leaf_ = new CountingItem(QStringLiteral("Leaf"));
  int holdersAlive_ = 0;
};

TEST_F(TreeWindow, TheDockFloatsAt300By300WithF1BoundOnceAndDockingUnbindsIt) {
  EXPECT_EQ(dock()->windowTitle(), "Tree");
  EXPECT_EQ(dock()->parentWidget(), mainWindow());
  EXPECT_EQ(mainWindow()->dockWidgetArea(dock()), Qt::LeftDockWidgetArea);
  EXPECT_EQ(front_.help->contexts[dock()], "treetool.html");
  ASSERT_NE(dock()->findChild<QWidget*>(QStringLiteral("TreeToolLayout")), nullptr);
  EXPECT_NE(dock()->findChild<QWidget*>(QStringLiteral("TreeFindWidget")), nullptr);
  EXPECT_TRUE(dock()->findChildren<QShortcut*>().isEmpty());

  // The second round shows that docking leaves nothing behind: a leftover shortcut would make two,
  // and help is counted 1, then 2.
  for (int round = 0; round < 2; ++round) {
    dock()->setFloating(true);
    EXPECT_EQ(dock()->size(), QSize(300, 300));
    const QList<QShortcut*> keys = dock()->findChildren<QShortcut*>();
    ASSERT_EQ(keys.size(), 1) << "round " << round;
    EXPECT_EQ(keys.first()->key(), QKeySequence(Qt::Key_F1));
    emit keys.first()->activated();
    EXPECT_EQ(front_.help->contextHelps, round + 1);
    dock()->setFloating(false);
    EXPECT_TRUE(dock()->findChildren<QShortcut*>().isEmpty());
  }
}

TEST_F(TreeWindow, TheViewMenusRefreshEntryUpdatesTheTree) {
  QAction* refresh = nullptr;
  for (QAction* entry : menuOf(JEditor::MainWindow::kViewMenu)->actions()) {
    if (entry->text() == QLatin1String("Tree &Refresh")) refresh = entry;
  }
  ASSERT_NE(refresh, nullptr);
  // On an emptied view the refresh has to make both roots again, so its effect can be seen.
  tree()->clear();
  refresh->trigger();
  EXPECT_EQ(rowTexts(), (QStringList{"Leaf", "Root"}));
}

TEST_F(TreeWindow, TheTreeMenuShowsTheItemsEntriesAndEnablesExpandAndCollapseByTheSelection) {
  EXPECT_EQ(shownMenu(), (QStringList{"Expand subtree (off)", "Collapse subtree (off)"})) << "nothing selected";
  leaf_->node()->setSelected(true);
  EXPECT_EQ(shownMenu(), (QStringList{"Expand subtree (off)", "Collapse subtree (off)"})) << "a leaf";
  view()->clearSelection();
  rootRow()->setSelected(true);
  // The item's entries and a separator come first, which puts Expand at index 3 and Collapse at 4;
  // with no item entries there is no separator either.
  EXPECT_EQ(shownMenu(), (QStringList{"Properties", "Delete", "-", "Expand subtree", "Collapse subtree (off)"}))
      << "a closed node";
  rootRow()->setExpanded(true);
  EXPECT_EQ(shownMenu(), (QStringList{"Properties", "Delete", "-", "Expand subtree", "Collapse subtree"}));
}

TEST_F(TreeWindow, TheItemsHolderGoesWhenTheContextMenuClosesAndStaysForTheToolsMenu) {
  rootRow()->setSelected(true);
  shownMenu();
  EXPECT_EQ(holdersAlive_, 1);
  emit treeMenu()->aboutToHide();
  // Lets a release put off to the event loop take place, so that the count of 1 is not just an
  // early look.
  QCoreApplication::processEvents();
  EXPECT_EQ(holdersAlive_, 1) << "shown from the Tools menu, the holder stays";
  shownMenu();
  EXPECT_EQ(holdersAlive_, 1) << "a new fill replaced it";

  emit view()->customContextMenuRequested(QPoint(-50, -50));
  EXPECT_FALSE(treeMenu()->isVisible()) << "no menu for empty space";
  // The menu pops up without blocking, as the next lines run while it is visible. Its fill
  // replaces the holder of the previous one, so the count stays at 1.
  emit view()->customContextMenuRequested(view()->visualItemRect(rootRow()).center());
  EXPECT_TRUE(treeMenu()->isVisible());
  EXPECT_EQ(holdersAlive_, 1);
  treeMenu()->hide();
  // The holder is checked only after a turn of the event loop, so its release may come later than
  // the hide itself.
  QCoreApplication::processEvents();
  EXPECT_EQ(holdersAlive_, 0);
}

TEST_F(TreeWindow, ExpandSubtreePopulatesDownToTheLeavesAndCollapseClosesIt) {
  rootRow()->setSelected(true);
  shownMenu();
  treeMenu()->actions().at(3)->trigger();
  // Looked up only now because the row does not exist before the subtree is expanded.
  QTreeWidgetItem* middle = rootRow()->child(0);
  ASSERT_NE(middle, nullptr);
  EXPECT_TRUE(rootRow()->isExpanded());
  EXPECT_TRUE(middle->isExpanded());
  ASSERT_EQ(middle->childCount(), 1);
  EXPECT_EQ(root_->children[0]->children[0]->populates, 1) << "the leaf was asked too";

  // The first fill had Collapse disabled, and trigger() does nothing on a disabled action, so the
  // menu is filled again with Root open.
  shownMenu();
  treeMenu()->actions().at(4)->trigger();
  EXPECT_FALSE(rootRow()->isExpanded());
  EXPECT_FALSE(middle->isExpanded());
}

TEST_F(TreeWindow, ToolTipsFollowTheMouseFromRowToRow) {
  dock()->resize(300, 400);
  // Mouse events of an item view arrive at its viewport, and the tip is set there too.
  QWidget* contents = view()->viewport();
  const auto moveTo = [contents](const QPoint& point) {
    QMouseEvent move(QEvent::MouseMove, point, contents->mapToGlobal(point), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(contents, &move);
  };
  moveTo(view()->visualItemRect(rootRow()).center());
  EXPECT_EQ(contents->toolTip(), "The root");
  moveTo(view()->visualItemRect(leaf_->node()).center());
  EXPECT_EQ(contents->toolTip(), "") << "the leaf has none";
}

}  // namespace
