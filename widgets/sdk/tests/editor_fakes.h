// A manager of the tests' own, put in place of the started one while it lives: a help manager that records the
// pages bound and the help asked for, a registry the test fills with builders and tools, a real history, the
// busy count and the number of busy marks begun. The tests of the libraries over these widgets and their
// benchmarks share it.
#pragma once

#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QPair>
#include <QtCore/QStringList>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include "history_manager_impl.h"
#include "jemanager/builder.h"
#include "jemanager/file_manager.h"
#include "jemanager/help_manager.h"
#include "jemanager/log_manager.h"
#include "jemanager/manager.h"
#include "jemanager/plugin_manager.h"
#include "jemanager/prefs_manager.h"
#include "jemanager/print_manager.h"
#include "jemanager/user_interface_manager.h"

namespace WidgetsTest {

// Context help shows the page bound to the focused widget (or the active window) or to its nearest bound
// ancestor, "<contents>" when none is bound.
class FakeHelpManager : public JEditor::HelpManager {
 public:
  void setContext(QWidget* widget, const char* file) override {
    if (file)
      pages_.insert(widget, QString::fromUtf8(file));
    else
      pages_.remove(widget);
  }
  void displayContextHelp() override {
    QWidget* widget = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    shown.append(pageOf(widget));
  }
  void displayHelp(const char* file) override { shown.append(QString::fromUtf8(file)); }

  bool bound(QWidget* widget) const { return pages_.contains(widget); }
  QString page(QWidget* widget) const { return pages_.value(widget); }

  QStringList shown;

 private:
  QString pageOf(QWidget* widget) const {
    for (; widget; widget = widget->parentWidget()) {
      if (pages_.contains(widget)) return pages_.value(widget);
    }
    return QStringLiteral("<contents>");
  }

  QHash<QWidget*, QString> pages_;
};

// Builders by type and name, tools by name, as the test registers them; the test keeps the builders.
class FakePluginManager : public JEditor::PluginManager {
 public:
  void registerBuilder(JEditor::Builder* builder) override { builders_.insert({builder->type(), builder->name()}, builder); }
  JEditor::Builder* findBuilder(const QString& type, const QString& name) override {
    return builders_.value({type, name});
  }
  Utils::Vector<JEditor::Builder*> builders(const QString& type) override {
    Utils::Vector<JEditor::Builder*> found;
    for (auto entry = builders_.cbegin(); entry != builders_.cend(); ++entry) {
      if (entry.key().first == type) found.add(entry.value());
    }
    return found;
  }
  Utils::Ref<JEditor::Tool> tool(const QString& name) override { return tools_.value(name); }

  void addTool(const QString& name, const Utils::Ref<JEditor::Tool>& tool) { tools_.insert(name, tool); }
  void removeBuilder(JEditor::Builder* builder) { builders_.remove({builder->type(), builder->name()}); }

 private:
  QMap<QPair<QString, QString>, JEditor::Builder*> builders_;
  QMap<QString, Utils::Ref<JEditor::Tool>> tools_;
};

class FakeManager : public JEditor::Manager {
 public:
  FakeManager() : previous_(JEditor::Manager::install(this)) {}
  ~FakeManager() override { JEditor::Manager::install(previous_); }
  FakeManager(const FakeManager&) = delete;
  FakeManager& operator=(const FakeManager&) = delete;

  void beginBusy() override {
    ++busy_;
    ++busyMarks;
  }
  void endBusy() override { --busy_; }
  int busy() override { return busy_; }
  Utils::Ref<JEditor::PluginManager> pluginManager() override { return plugins_; }
  Utils::Ref<JEditor::UIManager> uiManager() override { return {}; }
  Utils::Ref<JEditor::HelpManager> helpManager() override { return help_; }
  Utils::Ref<JEditor::HistoryManager> historyManager() override { return history_; }
  Utils::Ref<JEditor::FileManager> fileManager() override { return {}; }
  Utils::Ref<JEditor::LogManager> logManager() override { return {}; }
  Utils::Ref<JEditor::PrefsManager> prefsManager() override { return {}; }
  Utils::Ref<JEditor::PrintManager> printManager() override { return {}; }
  void statusMessage(const QString&, int) override {}
  JEditor::OsEventMunger* setScreenEventMunger(JEditor::ScreenEventMunger*) override { return nullptr; }
  bool devMode() override { return false; }
  void hideSplash() override {}

  FakeHelpManager& help() { return *help_; }
  FakePluginManager& plugins() { return *plugins_; }
  JEditor::HistoryManager& history() { return *history_; }
  int busyMarks = 0;

 private:
  JEditor::Manager* previous_;
  Utils::Ref<FakeHelpManager> help_{new FakeHelpManager};
  Utils::Ref<FakePluginManager> plugins_{new FakePluginManager};
  Utils::Ref<JEditor::HistoryManager> history_{new JEditor::HistoryManagerImpl(10, 5)};
  int busy_ = 0;
};

}  // namespace WidgetsTest
