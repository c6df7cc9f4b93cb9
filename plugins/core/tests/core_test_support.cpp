/*
 * Starts the real editor for a test and places a front manager before it, so that a test can swap
 * single services while the rest run as they do in the program. Nearly every call on the front
 * manager is passed to the manager that start-up made; the plug-in registry goes through a wrapper
 * and help is answered by a fake. A fixture installs the front first, starts the editor, and on
 * the way down shuts the editor before taking the front out. The widget lookups work only between
 * those two points. Tests of forms skip all this and need just an application.
 */
#include "core_test_support.h"

#include <QtWidgets/QMenuBar>

#include "jemanager/file_manager.h"
#include "jemanager/history_manager.h"
#include "jemanager/log_manager.h"
#include "jemanager/prefs_manager.h"
#include "jemanager/print_manager.h"
#include "jkit_testing/program_location.h"
#include "jsys/config.h"

namespace CoreTest {

namespace {

// QApplication keeps a reference to the count and uses the argument array for as long as it lives,
// so these are globals and not locals of the functions that start it.
int argumentCount = 1;
char programName[] = "jeplugcore_tests";
char* arguments[] = {programName, nullptr};

}  // namespace

void FrontManager::beginBusy() { started()->beginBusy(); }
void FrontManager::endBusy() { started()->endBusy(); }
int FrontManager::busy() { return started()->busy(); }
// The wrapper is made on the first call, when a started manager is there to ask, and then kept: a
// fake tool filed in it must still be found by later calls.
Utils::Ref<JEditor::PluginManager> FrontManager::pluginManager() {
  if (!plugins_) plugins_ = new FrontPluginManager(started()->pluginManager());
  return Utils::Ref<JEditor::PluginManager>(plugins_.get());
}
Utils::Ref<JEditor::UIManager> FrontManager::uiManager() { return started()->uiManager(); }
Utils::Ref<JEditor::HelpManager> FrontManager::helpManager() { return Utils::Ref<JEditor::HelpManager>(help.get()); }
Utils::Ref<JEditor::HistoryManager> FrontManager::historyManager() { return started()->historyManager(); }
Utils::Ref<JEditor::FileManager> FrontManager::fileManager() { return started()->fileManager(); }
Utils::Ref<JEditor::LogManager> FrontManager::logManager() { return started()->logManager(); }
Utils::Ref<JEditor::PrefsManager> FrontManager::prefsManager() { return started()->prefsManager(); }
Utils::Ref<JEditor::PrintManager> FrontManager::printManager() { return started()->printManager(); }
void FrontManager::statusMessage(const QString& text, int milliseconds) { started()->statusMessage(text, milliseconds); }
JEditor::OsEventMunger* FrontManager::setScreenEventMunger(JEditor::ScreenEventMunger* munger) {
  return started()->setScreenEventMunger(munger);
}
bool FrontManager::devMode() { return started()->devMode(); }
void FrontManager::hideSplash() { started()->hideSplash(); }

// Adds only the planned children whose names the node does not show, so a repeated call adds no
// duplicates. The names are gathered once, before anything is added: two new children both called
// "a" are both added by one call, and neither by the next.
void CountingItem::populate() {
  ++populates;
  JEditor::TreeNode* node = treeNode();
  QStringList shown;
  for (JEditor::TreeNode* child = node->firstChild(); child; child = child->nextSibling()) {
    shown.append(child->listViewItem()->text(0));
  }
  for (const Utils::Ref<CountingItem>& child : children) {
    if (!shown.contains(child->name)) node->addChild(Utils::Ref<JEditor::TreeItem>(child.get()));
  }
}

Utils::Ref<JEditor::RefHolder> CountingItem::contextMenu(QMenu* menu) {
  for (const QString& entry : std::as_const(menuEntries)) menu->addAction(entry);
  // Without a counter the tree gets a null holder; with one, the count stays raised for as long as
  // the tree keeps the holder.
  if (!holdersAlive) return {};
  return Utils::Ref<JEditor::RefHolder>(new WatchedHolder(*holdersAlive));
}

// The returned pointer is borrowed from `children` and stays good as the vector grows. The child
// shows in the tree only after the next populate.
CountingItem* CountingItem::addPlanned(const QString& childName) {
  children.push_back(Utils::Ref<CountingItem>(new CountingItem(childName)));
  return children.back().get();
}

void Editor::SetUp() {
  static bool started = false;
  // The skip leaves only this function, so a derived SetUp must ask IsSkipped() before it touches
  // the editor.
  if (started) GTEST_SKIP() << "the editor starts once a process: run this test on its own";
  started = true;
  ASSERT_EQ(JIF_PutConfigString("JEditor.Manager.PluginsPath", JEPLUGCORE_FOLDER), 0);
  JEditor::Manager::install(&front_);
  JEditor::Manager::initQt(argumentCount, arguments);
  ASSERT_NE(JEditor::Manager::initialise(QString(), nullptr), nullptr);
  ASSERT_NE(tree(), nullptr);
  ASSERT_NE(view(), nullptr);
}

// The front manager is still in place during shutdown, and is taken out before the fixture
// destroys it; otherwise the installed pointer would be left dangling.
void Editor::TearDown() {
  JEditor::Manager::shutdown();
  JEditor::Manager::install(nullptr);
}

JEditor::Tree* Editor::tree() {
  Utils::Ref<JEditor::Tool> tool = front_.pluginManager()->tool(QString::fromUtf8(JEditor::Tree::kToolKey));
  return dynamic_cast<JEditor::Tree*>(tool.get());
}

QMainWindow* Editor::mainWindow() { return front_.uiManager()->mainWindow()->widget(); }

QDockWidget* Editor::dock() { return mainWindow()->findChild<QDockWidget*>(QStringLiteral("TreeWidget")); }

QTreeWidget* Editor::view() { return mainWindow()->findChild<QTreeWidget*>(QStringLiteral("TreeView")); }

// An index past the last menu gives null; a negative one is not allowed for.
QMenu* Editor::menuOf(int menuIndex) {
  const QList<QAction*> menus = mainWindow()->menuBar()->actions();
  return menuIndex < menus.size() ? menus.at(menuIndex)->menu() : nullptr;
}

QMenu* Editor::treeMenu() {
  for (QAction* entry : menuOf(JEditor::MainWindow::kToolsMenu)->actions()) {
    if (entry->text() == QLatin1String("Tree")) return entry->menu();
  }
  return nullptr;
}

QStringList Editor::entries(QMenu* menu) {
  QStringList texts;
  for (QAction* entry : menu->actions()) {
    texts.append(entry->isSeparator() ? QStringLiteral("-") : entry->text() + (entry->isEnabled() ? "" : " (off)"));
  }
  return texts;
}

QStringList Editor::rowTexts(QTreeWidgetItem* row) {
  QStringList texts;
  QTreeWidgetItem* parent = row ? row : view()->invisibleRootItem();
  for (int index = 0; index < parent->childCount(); ++index) texts.append(parent->child(index)->text(0));
  return texts;
}

void Editor::addRoots(const std::vector<std::pair<const char*, Utils::Ref<CountingItem>>>& roots) {
  for (const auto& [name, item] : roots) {
    // The registry gets a bare pointer, so the fixture owns the builders until after TearDown.
    // Each is allocated on its own, which keeps its address when the vector grows.
    builders_.push_back(std::make_unique<FakeRootBuilder>(name, item, made_));
    front_.pluginManager()->registerBuilder(builders_.back().get());
  }
}

QApplication* FormTest::made_ = nullptr;

void FormTest::SetUpTestSuite() {
  // An application that already runs is left alone, and since `made_` then stays null the teardown
  // deletes nothing.
  if (!qApp) made_ = new QApplication(argumentCount, arguments);
}

void FormTest::TearDownTestSuite() {
  delete made_;
  made_ = nullptr;
}

QStringList FormTest::tabOrder(QWidget* first, int count) {
  QStringList names;
  // The focus chain is a ring, so a count above the number of matching widgets starts the names
  // over, and at least one widget must match for the loop to end.
  for (QWidget* at = first; names.size() < count; at = at->nextInFocusChain()) {
    // The spin boxes' own line edits are theirs, not the form's.
    if ((at->focusPolicy() & Qt::TabFocus) && !at->objectName().startsWith(QLatin1String("qt_"))) {
      names.append(at->objectName());
    }
  }
  return names;
}

}  // namespace CoreTest
