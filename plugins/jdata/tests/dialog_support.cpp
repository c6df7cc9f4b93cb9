/*
 * Drives the properties dialogs as a user would and can make file writes fail. A dialog is opened
 * through a tree row's context menu, and a click first raises the tab that holds the button.
 * Activity moves between a dialog and a spare window kept by the fixture. The file size limit
 * belongs to the whole process, so it affects all writes while a FullDisk lives.
 */
#include "dialog_support.h"

#include <csignal>

#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTabWidget>

#include "jemanager/manager.h"
#include "jemanager/ref_holder.h"
#include "jemanager/tree_item.h"
#include "jeplugcore/tree_node.h"

namespace JDataTest {

FullDisk::FullDisk() {
  getrlimit(RLIMIT_FSIZE, &saved_);
  // Exceeding the limit raises SIGXFSZ, which by default ends the process; ignored, the write just
  // returns an error. It must be ignored before the limit drops.
  previous_ = signal(SIGXFSZ, SIG_IGN);
  rlimit tiny = saved_;
  // Only the soft limit is lowered, so the destructor may raise it again without privileges.
  tiny.rlim_cur = 16;
  setrlimit(RLIMIT_FSIZE, &tiny);
}

FullDisk::~FullDisk() {
  // The limit goes back first, so the signal's old action never meets the tiny limit.
  setrlimit(RLIMIT_FSIZE, &saved_);
  signal(SIGXFSZ, previous_);
}

void DialogTest::TearDown() {
  elsewhere_.reset();
  SceneTree::TearDown();
}

JEditor::JPropsDlg* DialogTest::openFromTree(const QString& rowPath) {
  QTreeWidgetItem* found = row(rowPath);
  auto* node = dynamic_cast<JEditor::TreeNode*>(found);
  if (!node) return nullptr;
  const QList<JEditor::JPropsDlg*> before = openDialogs();
  QMenu menu;
  // Held until the function returns, past the trigger, and released before the menu because it is
  // declared later.
  const Utils::Ref<JEditor::RefHolder> holder = node->item()->contextMenu(&menu);
  for (QAction* action : menu.actions()) {
    if (action->text() == QLatin1String("Properties")) action->trigger();
  }
  for (JEditor::JPropsDlg* dialog : openDialogs()) {
    if (!before.contains(dialog)) return dialog;
  }
  // No new dialog means an existing one may have been raised, so it is sought by title. The
  // leading space keeps a row CRATE from matching BIGCRATE.
  const QString name = found->text(0);
  for (JEditor::JPropsDlg* dialog : openDialogs()) {
    if (dialog->windowTitle().contains(QLatin1Char(' ') + name + QLatin1String(" - properties"))) return dialog;
  }
  return nullptr;
}

QStringList DialogTest::tabLabels(JEditor::JPropsDlg& dialog) {
  QStringList labels;
  auto* tabs = dialog.findChild<QTabWidget*>(QStringLiteral("tabs_"));
  for (int index = 0; tabs && index < tabs->count(); ++index) labels.append(tabs->tabText(index));
  return labels;
}

void DialogTest::bringToFront(JEditor::JPropsDlg& dialog, QWidget& page) {
  auto* tabs = dialog.findChild<QTabWidget*>(QStringLiteral("tabs_"));
  if (!tabs) return;
  for (int index = 0; index < tabs->count(); ++index) {
    if (tabs->widget(index) == &page) tabs->setCurrentIndex(index);
  }
}

void DialogTest::click(QAbstractButton& button) {
  for (QWidget* at = &button; at; at = at->parentWidget()) {
    auto* dialog = qobject_cast<JEditor::JPropsDlg*>(at);
    if (!dialog) continue;
    // Each ancestor of the button is offered as a page; bringToFront ignores those that are not
    // tabs.
    for (QWidget* page = &button; page && page->parentWidget(); page = page->parentWidget()) {
      bringToFront(*dialog, *page);
    }
  }
  QTest::mouseClick(&button, Qt::LeftButton);
}

void DialogTest::activate(QWidget& dialog) {
  dialog.show();
  QApplication::setActiveWindow(&dialog);
}

void DialogTest::deactivate() {
  if (!elsewhere_) elsewhere_ = std::make_unique<QWidget>();
  elsewhere_->show();
  QApplication::setActiveWindow(elsewhere_.get());
}

QList<JEditor::JPropsDlg*> DialogTest::openDialogs() {
  QList<JEditor::JPropsDlg*> dialogs;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    auto* dialog = qobject_cast<JEditor::JPropsDlg*>(window);
    if (dialog && dialog->isVisible()) dialogs.append(dialog);
  }
  return dialogs;
}

void DialogTest::settle() {
  QCoreApplication::sendPostedEvents();
  // Outside an event loop the plain call skips deferred deletes, so they are asked for by type,
  // after handlers that may have queued some.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

JEditor::HistoryManager& DialogTest::history() { return *JEditor::Manager::instance()->historyManager(); }

}  // namespace JDataTest
