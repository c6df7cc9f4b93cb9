/*
 * Start-up stage 0 connects to the start of a project's closing, and stage 1 builds the entries.
 * One QAction per usable builder serves both the tool bar and the menu, and a map from builder to
 * action lets a builder's calls change both places at once. The map and the connections keep plain
 * builder pointers, so the builders must outlive this tool.
 */
#include "utility/utility_mgr_impl.h"

#include <QtGui/QAction>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QToolBar>

#include "jemanager/file_manager.h"
#include "jemanager/main_window.h"
#include "jemanager/manager.h"
#include "jemanager/plugin_manager.h"
#include "jemanager/service_keys.h"
#include "jemanager/user_interface_manager.h"
#include "jeplugcore/utility_builder.h"
#include "log_category.h"

namespace JEditor {

namespace {

// A missing picture is left out; with no picture for the on state, Qt shows the off one there too.
QIcon iconOf(QPixmap* off, QPixmap* on) {
  QIcon icon;
  if (off) icon.addPixmap(*off, QIcon::Normal, QIcon::Off);
  if (on) icon.addPixmap(*on, QIcon::Normal, QIcon::On);
  return icon;
}

}  // namespace

Utils::Ref<Tool> UtilityMgrImpl::create(ToolInfo& info) { return Utils::Ref<Tool>(new UtilityMgrImpl(info)); }

UtilityMgrImpl::UtilityMgrImpl(ToolInfo& info) : info_(info) {}

UtilityMgrImpl::~UtilityMgrImpl() = default;

ToolInfo* UtilityMgrImpl::info() { return &info_; }

void UtilityMgrImpl::initialise(int stage) {
  if (stage == 0) connectToProject();
  if (stage == 1) addToMainWindow();
}

void UtilityMgrImpl::connectToProject() {
  Manager* manager = Manager::instance();
  const Utils::Ref<FileManager> files = manager ? manager->fileManager() : Utils::Ref<FileManager>();
  if (files) connect(files.get(), &FileManager::closeStarted, this, &UtilityMgrImpl::onCloseStarted);
}

void UtilityMgrImpl::addToMainWindow() {
  Manager* manager = Manager::instance();
  const Utils::Ref<UIManager> ui = manager ? manager->uiManager() : Utils::Ref<UIManager>();
  MainWindow* mainWindow = ui ? ui->mainWindow() : nullptr;
  const Utils::Ref<PluginManager> plugins = manager ? manager->pluginManager() : Utils::Ref<PluginManager>();
  // Without a window or plug-in manager no entries are made, and later setToggled and setEnabled
  // calls find no action and do nothing.
  if (!mainWindow || !plugins) return;
  QMainWindow* window = mainWindow->widget();
  toolBar_ = new QToolBar(tr("Utilities"), window);
  toolBar_->setObjectName(QStringLiteral("Utilities"));
  window->addToolBar(Qt::TopToolBarArea, toolBar_);
  menu_ = window->menuBar()->addMenu(tr("Utilities"));
  menu_->setObjectName(QStringLiteral("Utilities"));
  const Utils::Vector<Builder*> builders = plugins->builders(QString::fromUtf8(TypeKey::kUtility));
  for (unsigned int index = 0; index < builders.count(); ++index) {
    // A builder that is no UtilityBuilder ends in the same warning as one of neither kind, and the
    // loop goes on with the next.
    auto* builder = dynamic_cast<UtilityBuilder*>(builders[index]);
    QAction* action = builder ? makeAction(*builder, *window) : nullptr;
    if (!action) {
      JECORE_WARNING("The utility builder '%s' is neither a toggle nor a click utility; it is skipped",
                     builders[index]->name().toUtf8().constData());
      continue;
    }
    action->setText(builder->menuText());
    action->setIconText(builder->text());
    action->setToolTip(builder->toolTip());
    action->setEnabled(builder->initiallyEnabled());
    toolBar_->addAction(action);
    menu_->addAction(action);
    // The window owns the action, so the map holds a QPointer that turns null if the window goes
    // first.
    actions_[builder] = action;
  }
}

// The toggle kind is tested first, so a builder of both kinds becomes a toggle. The action starts
// without text, which the caller sets for both kinds alike.
QAction* UtilityMgrImpl::makeAction(UtilityBuilder& builder, QMainWindow& window) {
  if (auto* toggle = dynamic_cast<ToggleUtilityBuilder*>(&builder)) {
    auto* action = new QAction(iconOf(toggle->pixmap(), toggle->onPixmap()), QString(), &window);
    action->setCheckable(true);
    connect(action, &QAction::toggled, this, [toggle](bool on) { toggle->toggled(on); });
    return action;
  }
  if (auto* click = dynamic_cast<ClickUtilityBuilder*>(&builder)) {
    auto* action = new QAction(iconOf(click->pixmap(), nullptr), QString(), &window);
    connect(action, &QAction::triggered, this, [click] { click->clicked(); });
    return action;
  }
  return nullptr;
}

QAction* UtilityMgrImpl::actionOf(UtilityBuilder* builder) const {
  const auto found = actions_.find(builder);
  return found == actions_.end() ? nullptr : found->second.data();
}

// setChecked emits toggled when the state changes, so the builder hears of this change as it does
// of a click. Setting the state the entry already has emits nothing, so a builder that calls this
// from its own toggled does not loop.
void UtilityMgrImpl::setToggled(ToggleUtilityBuilder* builder, bool on) {
  if (QAction* action = actionOf(builder)) action->setChecked(on);
}

void UtilityMgrImpl::setEnabled(UtilityBuilder* builder, bool enabled) {
  if (QAction* action = actionOf(builder)) action->setEnabled(enabled);
}

void UtilityMgrImpl::onCloseStarted() {
  for (const auto& [builder, action] : actions_) {
    // Unchecking emits toggled, which is how the builder learns that it has to switch off.
    if (action && action->isCheckable() && action->isChecked()) action->setChecked(false);
  }
}

}  // namespace JEditor
