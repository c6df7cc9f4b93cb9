/*
 * Fills the tree view from the registered root-item builders and relays the tool's operations to
 * it. Stage 0 of start-up connects the project's signals and stage 1 makes the dock window; until
 * then view() is null and the operations return early. Closing a project empties the view, a
 * completed open loads the roots, and a project change refreshes the nodes.
 */
#include "tree/tree_impl.h"

#include "jemanager/builder.h"
#include "jemanager/file_manager.h"
#include "jemanager/main_window.h"
#include "jemanager/manager.h"
#include "jemanager/plugin_manager.h"
#include "jemanager/service_keys.h"
#include "jemanager/tree_item.h"
#include "jemanager/user_interface_manager.h"
#include "log_category.h"
#include "tree/tree_node_impl.h"
#include "tree/tree_view.h"
#include "tree/tree_widget.h"
#include "tree/update_op.h"

namespace JEditor {

Utils::Ref<Tool> TreeImpl::create(ToolInfo& info) { return Utils::Ref<Tool>(new TreeImpl(info)); }

TreeImpl::TreeImpl(ToolInfo& info) : info_(info) {}
TreeImpl::~TreeImpl() = default;

ToolInfo* TreeImpl::info() { return &info_; }

void TreeImpl::initialise(int stage) {
  if (stage == 0) connectToProject();
  if (stage == 1) addToMainWindow();
}

void TreeImpl::connectToProject() {
  Manager* manager = Manager::instance();
  const Utils::Ref<FileManager> files = manager ? manager->fileManager() : Utils::Ref<FileManager>();
  if (!files) return;
  connect(files.get(), &FileManager::closeStarted, this, &TreeImpl::clear);
  connect(files.get(), &FileManager::openCompleted, this, &TreeImpl::load);
  connect(files.get(), &FileManager::projectChanged, this, qOverload<>(&TreeImpl::update));
}

void TreeImpl::addToMainWindow() {
  Manager* manager = Manager::instance();
  const Utils::Ref<UIManager> ui = manager ? manager->uiManager() : Utils::Ref<UIManager>();
  MainWindow* mainWindow = ui ? ui->mainWindow() : nullptr;
  if (!mainWindow) return;
  mainWindow->insertMenuItem(MainWindow::kViewMenu, tr("Tree &Refresh"), this, SLOT(update()));
  widget_ = new TreeWidget(mainWindow);
  ui->addDockWindow(widget_);
}

// The QPointer turns null when the dock window is destroyed, so callers test the result each time
// instead of keeping it.
TreeView* TreeImpl::view() { return widget_ ? widget_->view() : nullptr; }

bool TreeImpl::apply(TreeOp& op) {
  TreeView* treeView = view();
  return treeView && treeView->applyToRoots(op);
}

void TreeImpl::update() { update(kUpdateAll); }

// Roots are loaded before the walk, so a refresh of an empty view also fills it.
void TreeImpl::update(unsigned int flags) {
  if (!view()) return;
  loadRoots();
  UpdateOp op(flags);
  apply(op);
}

void TreeImpl::highlight(TreeNode* node) {
  if (TreeView* treeView = view()) treeView->highlight(node);
}

void TreeImpl::clear() {
  if (TreeView* treeView = view()) treeView->clear();
}

void TreeImpl::load() {
  if (view()) loadRoots();
}

void TreeImpl::repaint() {
  if (!widget_) return;
  widget_->repaint();
  // Rows are painted on the viewport, a widget of its own, so it is repainted as well.
  view()->viewport()->repaint();
}

void TreeImpl::onViewTree() {
  if (widget_) widget_->show();
}

// Callers must have checked view() first, as the pointer is used here untested.
void TreeImpl::loadRoots() {
  TreeView* treeView = view();
  // Existing rows mean the roots are already there; loading again would show each of them twice.
  if (treeView->topLevelItemCount() > 0) return;
  Manager* manager = Manager::instance();
  const Utils::Ref<PluginManager> plugins = manager ? manager->pluginManager() : Utils::Ref<PluginManager>();
  if (!plugins) return;
  TreeView::Batch batch(*treeView);
  const Utils::Vector<Builder*> builders = plugins->builders(QString::fromUtf8(TypeKey::kRootItem));
  for (unsigned int index = 0; index < builders.count(); ++index) {
    RootBuilder* builder = dynamic_cast<RootBuilder*>(builders[index]);
    // A builder that is not a RootBuilder and one that returns no item both leave a null item, and
    // the loop moves on to the next.
    Utils::Ref<TreeItem> item = builder ? builder->create() : Utils::Ref<TreeItem>();
    if (!item) {
      JECORE_WARNING("The root-item builder '%s' gave no tree item; it is skipped",
                     builders[index]->name().toUtf8().constData());
      continue;
    }
    // The base constructor adds the row to the tree widget, which then owns it, so no pointer is
    // kept.
    new TreeNodeImpl(*treeView, item);
  }
}

}  // namespace JEditor
