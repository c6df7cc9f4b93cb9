/*
 * Builds the dock with the find bar over the tree view and follows its moves between docked and
 * floating. Qt's topLevelChanged signal leads to onPlaceChanged, which creates the F1 shortcut on
 * floating and deletes it on docking. The main window passed in must not be null, since the
 * constructor uses its widget to place the dock.
 */
#include "tree/tree_widget.h"

#include <QtGui/QShortcut>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QVBoxLayout>

#include "find/find_widget_impl.h"
#include "jemanager/help_manager.h"
#include "jemanager/main_window.h"
#include "jemanager/manager.h"
#include "tree/tree_view.h"

namespace JEditor {

namespace {

constexpr int kWidth = 300;

// Gives an empty reference when there is no manager; the callers test for that and go on without
// help.
Utils::Ref<HelpManager> helpManager() {
  Manager* manager = Manager::instance();
  return manager ? manager->helpManager() : Utils::Ref<HelpManager>();
}

}  // namespace

TreeWidget::TreeWidget(MainWindow* mainWindow) : QDockWidget(nullptr) {
  setObjectName(QStringLiteral("TreeWidget"));
  if (Utils::Ref<HelpManager> help = helpManager()) help->setContext(this, "treetool.html");
  connect(this, &QDockWidget::topLevelChanged, this,
          [this](bool floating) { onPlaceChanged(floating ? OutsideDock : InDock); });
  setFeatures(DockWidgetClosable | DockWidgetMovable | DockWidgetFloatable);

  QWidget* box = new QWidget(this);
  box->setObjectName(QStringLiteral("TreeToolLayout"));
  QVBoxLayout* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(new FindWidgetImpl(box, "TreeFindWidget", Qt::WindowFlags()));
  view_ = new TreeView(box, "TreeView", mainWindow);
  layout->addWidget(view_);

  QMainWindow* window = mainWindow->widget();
  // The dock has to be in the window before resizeDocks can set its width. Adding it also makes
  // the window its parent, which then owns it.
  window->addDockWidget(Qt::LeftDockWidgetArea, this);
  setWidget(box);
  window->resizeDocks({this}, {kWidth}, Qt::Horizontal);
  setWindowTitle(tr("Tree"));
  show();
}

TreeWidget::~TreeWidget() = default;

// A repeated report of the same place changes nothing, so the user's size for the floating window
// is not reset. Without a help manager the shortcut exists but is connected to nothing.
void TreeWidget::onPlaceChanged(TreeWidget::Place place) {
  if (place == place_) return;
  place_ = place;
  if (place == OutsideDock) {
    resize(kWidth, kWidth);
    if (helpKey_) return;
    helpKey_ = new QShortcut(QKeySequence(Qt::Key_F1), this);
    if (Utils::Ref<HelpManager> help = helpManager()) {
      connect(helpKey_, &QShortcut::activated, help.get(), &HelpManager::displayContextHelp);
    }
  } else {
    delete helpKey_;
    // The pointer must be null again, or the next floating would take the deleted shortcut for a
    // live one and return early.
    helpKey_ = nullptr;
  }
}

}  // namespace JEditor
