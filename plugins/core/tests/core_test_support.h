// What the core plug-in's tests share: the editor started once a process over the plug-in's folder, with a
// manager in front of it whose help manager is a fake and whose registry can answer a fake scene-data tool;
// tree items that count the calls the tree makes and add the children a test gives them; root builders of any
// name; the tree's widgets found by their names; an application for the tests of forms and pages.
#pragma once

#include <gtest/gtest.h>

#include <QtWidgets/QApplication>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTreeWidget>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "jemanager/builder.h"
#include "jemanager/help_manager.h"
#include "jemanager/main_window.h"
#include "jemanager/manager.h"
#include "jemanager/plugin_manager.h"
#include "jemanager/ref_holder.h"
#include "jemanager/scripted_prompter.h"
#include "jemanager/tree_item.h"
#include "jemanager/user_interface_manager.h"
#include "jeplugcore/tree.h"
#include "jeplugcore/tree_node.h"

namespace CoreTest {

class FakeHelp : public JEditor::HelpManager {
 public:
  void setContext(QWidget* widget, const char* file) override {
    contexts[widget] = file ? std::string(file) : std::string();
  }
  void displayContextHelp() override { ++contextHelps; }
  void displayHelp(const char* file) override { pages.push_back(file); }

  std::map<QWidget*, std::string> contexts;
  int contextHelps = 0;
  std::vector<std::string> pages;
};

// The registry of the started editor, but for the tool under `fakeToolKey`, which is `fakeTool`, and those
// filed in `fakeTools`.
class FrontPluginManager : public JEditor::PluginManager {
 public:
  explicit FrontPluginManager(Utils::Ref<JEditor::PluginManager> started) : started_(started) {}
  void registerBuilder(JEditor::Builder* builder) override { started_->registerBuilder(builder); }
  JEditor::Builder* findBuilder(const QString& type, const QString& name) override {
    return started_->findBuilder(type, name);
  }
  Utils::Vector<JEditor::Builder*> builders(const QString& type) override { return started_->builders(type); }
  Utils::Ref<JEditor::Tool> tool(const QString& name) override {
    if (name == fakeToolKey) return fakeTool;
    const auto fake = fakeTools.find(name);
    return fake != fakeTools.end() ? fake->second : started_->tool(name);
  }

  QString fakeToolKey;
  Utils::Ref<JEditor::Tool> fakeTool;
  std::map<QString, Utils::Ref<JEditor::Tool>> fakeTools;

 private:
  Utils::Ref<JEditor::PluginManager> started_;
};

// Stands in front of the manager that start-up makes.
class FrontManager : public JEditor::Manager {
 public:
  static JEditor::Manager* started() {
    JEditor::Manager* front = JEditor::Manager::install(nullptr);
    JEditor::Manager* manager = JEditor::Manager::instance();
    JEditor::Manager::install(front);
    return manager;
  }

  void beginBusy() override;
  void endBusy() override;
  int busy() override;
  Utils::Ref<JEditor::PluginManager> pluginManager() override;
  Utils::Ref<JEditor::UIManager> uiManager() override;
  Utils::Ref<JEditor::HelpManager> helpManager() override;
  Utils::Ref<JEditor::HistoryManager> historyManager() override;
  Utils::Ref<JEditor::FileManager> fileManager() override;
  Utils::Ref<JEditor::LogManager> logManager() override;
  Utils::Ref<JEditor::PrefsManager> prefsManager() override;
  Utils::Ref<JEditor::PrintManager> printManager() override;
  void statusMessage(const QString& text, int milliseconds) override;
  JEditor::OsEventMunger* setScreenEventMunger(JEditor::ScreenEventMunger* munger) override;
  bool devMode() override;
  void hideSplash() override;

  FrontPluginManager& frontPlugins() {
    pluginManager();
    return *plugins_;
  }

  Utils::Ref<FakeHelp> help = new FakeHelp;

 private:
  Utils::Ref<FrontPluginManager> plugins_;
};

// A holder that counts the holders alive.
class WatchedHolder : public JEditor::RefHolder {
 public:
  explicit WatchedHolder(int& alive) : alive_(alive) { ++alive_; }
  ~WatchedHolder() override { --alive_; }
  void add(Utils::Object*) override {}
  void remove(Utils::Object*) override {}

 private:
  int& alive_;
};

// An item whose answers a test sets; it counts the tree's calls and, on populate, adds the children in
// `children` that its node does not show yet.
class CountingItem : public JEditor::TreeItem {
 public:
  explicit CountingItem(const QString& itemName) : name(itemName) {}
  ~CountingItem() override = default;

  QString text() override {
    ++texts;
    return name;
  }
  QString typeText() override { return type; }
  QString columnText(int index) override { return QStringLiteral("c%1 %2").arg(index).arg(name); }
  QString toolTip() override { return tip; }
  QPixmap* pixmap() override { return nullptr; }
  QColor textColour() override { return colour; }
  void populate() override;
  bool allowOpen(bool opening) override {
    asked.push_back(opening);
    return opening ? allowOpening : allowClosing;
  }
  bool rebuildOnOpen() override { return rebuild; }
  bool expandable() override { return canExpand; }
  void setNode(QTreeWidgetItem* node) override {
    node_ = node;
    ++nodeSets;
  }
  QTreeWidgetItem* node() override { return node_; }
  void returnPressed() override { ++returns; }
  Utils::Ref<JEditor::RefHolder> contextMenu(QMenu* menu) override;
  bool readOnly() override { return false; }

  JEditor::TreeNode* treeNode() const { return dynamic_cast<JEditor::TreeNode*>(node_); }
  CountingItem* addPlanned(const QString& childName);

  QString name;
  QString type = QStringLiteral("Thing");
  QString tip;
  QColor colour = QColor(0, 0, 0);
  bool allowOpening = true;
  bool allowClosing = true;
  bool rebuild = false;
  bool canExpand = true;
  QStringList menuEntries;
  int* holdersAlive = nullptr;
  std::vector<Utils::Ref<CountingItem>> children;
  std::vector<bool> asked;
  int populates = 0;
  int texts = 0;
  int nodeSets = 0;
  int returns = 0;

 private:
  QTreeWidgetItem* node_ = nullptr;
};

class FakeRootBuilder : public JEditor::RootBuilder {
 public:
  FakeRootBuilder(const char* name, Utils::Ref<CountingItem> item, std::vector<std::string>& journal)
      : name_(name), item_(item), journal_(journal) {}
  QString name() override { return QString::fromUtf8(name_); }
  Utils::Ref<JEditor::TreeItem> create() override {
    journal_.push_back(name_);
    return Utils::Ref<JEditor::TreeItem>(item_.get());
  }

 private:
  const char* name_;
  Utils::Ref<CountingItem> item_;
  std::vector<std::string>& journal_;
};

// The editor started over the plug-in's folder, with the front manager in place and a scripted prompter.
class Editor : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  JEditor::Tree* tree();
  QMainWindow* mainWindow();
  QDockWidget* dock();
  QTreeWidget* view();
  QMenu* menuOf(int menuIndex);
  QMenu* treeMenu();
  // The entries' texts, "-" for a separator, "(off)" after a disabled one.
  static QStringList entries(QMenu* menu);
  // The texts of column 0 of the top-level rows, or of the row's children.
  QStringList rowTexts(QTreeWidgetItem* row = nullptr);
  // Registers the builders; each makes the item given.
  void addRoots(const std::vector<std::pair<const char*, Utils::Ref<CountingItem>>>& roots);

  FrontManager front_;
  JEditor::ScriptedPrompter prompter_;
  std::vector<std::string> made_;
  std::vector<std::unique_ptr<FakeRootBuilder>> builders_;
};

// The tests of forms and pages, with an application made for the suite when none runs yet.
class FormTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  // The widgets in the order Tab walks them from the first.
  static QStringList tabOrder(QWidget* first, int count);
  static void languageChange(QObject* form) { QMetaObject::invokeMethod(form, "languageChange"); }

 private:
  static QApplication* made_;
};

}  // namespace CoreTest
