// The engine's ticks reach the event loop: every real tick of the run time posts one event, and each event,
// once delivered, refreshes the modifier word and turns the installed engine screen over once. After shutdown
// the ticks reach nothing of the editor.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>

#include <string>
#include <vector>

#include "je_qt_app.h"
#include "jemanager/file_manager.h"
#include "jemanager/help_manager.h"
#include "jemanager/history_manager.h"
#include "jemanager/log_manager.h"
#include "jemanager/manager.h"
#include "jemanager/prefs_manager.h"
#include "jemanager/print_manager.h"
#include "jemanager/user_interface_manager.h"
#include "jserver/application.h"
#include "manager_test_support.h"
#include "tick_handler.h"

namespace {

using JEditor::Manager;

int argumentCount = 1;
char programName[] = "jemanager_tests";
char* arguments[] = {programName, nullptr};

void initialiseEngine(std::vector<std::string> options) {
  options.insert(options.begin(), "editor");
  std::vector<char*> argv;
  for (std::string& option : options) argv.push_back(option.data());
  argv.push_back(nullptr);
  int argc = static_cast<int>(options.size());
  ASSERT_EQ(J::Application::app().init(argc, argv.data()), 0u);
}

class TickRelay : public ManagerTest::StartUpTest {};

// The types of the events that reach an object, which it lets through.
class EventTypes : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    types.push_back(event->type());
    return false;
  }
  std::vector<int> types;
};

TEST_F(TickRelay, EachEngineTickPostsOneEventThatRefreshesTheModifiersAndTurnsTheScreenOver) {
  initialiseEngine({"-jheadless", "-jstep", "0.5"});
  Manager::initQt(argumentCount, arguments);
  Manager* manager = Manager::initialise(QString(), nullptr);
  ASSERT_NE(manager, nullptr);
  JEditor::JeQtApp* application = JEditor::JeQtApp::instance();
  auto* keys = new ManagerTest::SetKeys;
  keys->down = {JEditor::kShiftRKeysym};
  application->setKeyState(std::unique_ptr<JEditor::KeyState>(keys));
  ManagerTest::CountingScreen screen;
  EXPECT_EQ(manager->setScreenEventMunger(&screen), application);
  EventTypes delivered;
  application->tickHandler()->installEventFilter(&delivered);

  for (int tick = 0; tick < 3; ++tick) ASSERT_TRUE(J::Application::app().tick());
  EXPECT_EQ(keys->refreshes, 0) << "the work waits for the event loop";
  EXPECT_EQ(screen.dispatches, 0);
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(delivered.types, (std::vector<int>{1000, 1000, 1000}));
  EXPECT_EQ(keys->refreshes, 3);
  EXPECT_EQ(screen.dispatches, 3);
  EXPECT_EQ(application->modifiers(), JEditor::kRightShift);

  // Without a screen a tick only refreshes the modifiers.
  EXPECT_EQ(manager->setScreenEventMunger(nullptr), application);
  keys->down.clear();
  ASSERT_TRUE(J::Application::app().tick());
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(keys->refreshes, 4);
  EXPECT_EQ(screen.dispatches, 3);
  EXPECT_EQ(application->modifiers(), 0u);

  // The manager withdrew from the ticks: a tick after shutdown touches nothing that is gone.
  Manager::shutdown();
  EXPECT_TRUE(J::Application::app().tick());
  J::Application::app().shutdown();
}

TEST_F(TickRelay, TheBusyCountHasNoChecksAndEverySubManagerIsMade) {
  Manager::initQt(argumentCount, arguments);
  Manager* manager = Manager::initialise(QString(), nullptr);
  ASSERT_NE(manager, nullptr);
  manager->endBusy();
  EXPECT_EQ(manager->busy(), -1);
  manager->beginBusy();
  manager->beginBusy();
  EXPECT_EQ(manager->busy(), 1);
  EXPECT_TRUE(manager->uiManager());
  EXPECT_TRUE(manager->helpManager());
  EXPECT_TRUE(manager->historyManager());
  EXPECT_TRUE(manager->fileManager());
  EXPECT_TRUE(manager->logManager());
  EXPECT_TRUE(manager->prefsManager());
  EXPECT_TRUE(manager->printManager());
  EXPECT_FALSE(manager->devMode());
  manager->hideSplash();
  Manager::shutdown();
}

}  // namespace
