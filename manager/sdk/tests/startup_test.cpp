// The editor's start-up over real plug-in libraries: a plug-in's static builders register while it loads, its
// tools are made and initialised in the order of their keys, a library that cannot load is an error and the
// next one loads, relative folders lie in the program's folder and never in the current one, and an empty
// plug-ins path asks its question and start-up goes on. Each test starts the editor once, and a run of more
// than one test is refused.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <QtWidgets/QMainWindow>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QWidget>
#include <filesystem>
#include <string>

#include "je_qt_app.h"
#include "jemanager/history_manager.h"
#include "jemanager/main_window.h"
#include "jemanager/manager.h"
#include "jemanager/plugin_manager.h"
#include "jemanager/scripted_prompter.h"
#include "jemanager/tool.h"
#include "jemanager/user_interface_manager.h"
#include "jkit_testing/child_process.h"
#include "jkit_testing/log_capture.h"
#include "jsys/config.h"
#include "manager_test_support.h"
#include "plugin_path.h"
#include "test_probe.h"

namespace {

using JEditor::Manager;
using ManagerTest::pluginFolder;
namespace fs = std::filesystem;

int argumentCount = 1;
char programName[] = "jemanager_tests";
char* arguments[] = {programName, nullptr};

class StartUp : public ManagerTest::StartUpTest {
 protected:
  // Starts the editor with the plug-ins path given (none: the key is missing).
  Manager* start(const char* pluginsPath, QWidget* splash = nullptr) {
    if (pluginsPath) {
      EXPECT_EQ(JIF_PutConfigString(JEditor::kPluginsPathKey, pluginsPath), 0);
    }
    Manager::initQt(argumentCount, arguments);
    return Manager::initialise(QString(), splash);
  }

  static TestPlugins::Probe* probe(const char* name) {
    Manager* manager = Manager::instance();
    if (!manager) return nullptr;
    return static_cast<TestPlugins::Probe*>(
        manager->pluginManager()->findBuilder("vesk/test/probe", QString::fromUtf8(name)));
  }

  void TearDown() override { Manager::shutdown(); }

  JEditor::ScriptedPrompter prompter_;
};

TEST_F(StartUp, APluginsBuildersRegisterAsItLoadsAndItsToolsAreMadeAndInitialisedInKeyOrder) {
  Manager* manager = start(pluginFolder("good").c_str());
  ASSERT_NE(manager, nullptr);
  TestPlugins::Probe* tools = probe("tools");
  ASSERT_NE(tools, nullptr);
  EXPECT_TRUE(tools->sawManager);
  EXPECT_TRUE(tools->sawPluginManager);
  EXPECT_FALSE(tools->sawFileManager) << "the plug-in manager is the only sub-manager while plug-ins load";
  EXPECT_EQ(tools->journal, (QStringList{
                                "create vesk/commgr",
                                "create vesk/core/audio",
                                "create vesk/core/null",
                                "create vesk/core/tree",
                                "initialise vesk/commgr 0",
                                "initialise vesk/core/audio 0",
                                "initialise vesk/core/tree 0",
                                "post-start vesk/core/filehandler vesk/core/tree",
                                "post-start vesk/core/tool vesk/commgr",
                                "post-start vesk/core/tool vesk/core/audio",
                                "post-start vesk/core/tool vesk/core/null",
                                "post-start vesk/core/tool vesk/core/tree",
                                "initialise vesk/commgr 1",
                                "initialise vesk/core/audio 1",
                                "initialise vesk/core/tree 1",
                            }));
  const Utils::Ref<JEditor::PluginManager> plugins = manager->pluginManager();
  EXPECT_FALSE(plugins->tool("vesk/core/null")) << "a builder that makes no tool leaves none";
  ASSERT_TRUE(plugins->tool("vesk/core/tree"));
  EXPECT_EQ(plugins->tool("vesk/core/tree")->info()->id(), QString("vesk/core/tree"));
  EXPECT_NE(plugins->findBuilder("vesk/core/tool", "vesk/core/tree"),
            plugins->findBuilder("vesk/core/filehandler", "vesk/core/tree"));
  EXPECT_TRUE(prompter_.questions().empty());

  // The main window was made before the tools' second stage and shows; the status bar is the manager's.
  {
    const Utils::Ref<JEditor::UIManager> ui = manager->uiManager();
    ASSERT_TRUE(ui);
    ASSERT_NE(ui->mainWindow(), nullptr);
    EXPECT_FALSE(ui->mainWindowHidden());
    EXPECT_TRUE(manager->historyManager());
    manager->statusMessage(QStringLiteral("Loading"), 0);
    EXPECT_EQ(ui->mainWindow()->widget()->statusBar()->currentMessage(), QString("Loading"));
    manager->statusMessage(QString(), 0);
    EXPECT_TRUE(ui->mainWindow()->widget()->statusBar()->currentMessage().isEmpty());
  }

  // A second start-up gives the same manager and runs nothing.
  const QStringList journal = tools->journal;
  EXPECT_EQ(Manager::initialise(QString(), nullptr), manager);
  EXPECT_EQ(tools->journal, journal);

  // The linked builders were taken at start-up: one added now is never registered.
  ManagerTest::NamedBuilder late("vesk/test", "late");
  JEditor::PluginManager::addLinked(&late);
  EXPECT_EQ(plugins->findBuilder("vesk/test", "late"), nullptr);

  // After shutdown there is no manager and no application, and the editor does not start again.
  Manager::shutdown();
  EXPECT_EQ(Manager::instance(), nullptr);
  EXPECT_EQ(JEditor::JeQtApp::instance(), nullptr);
  EXPECT_EQ(Manager::initialise(QString(), nullptr), nullptr);
  EXPECT_EQ(JEditor::JeQtApp::instance(), nullptr);
}

TEST_F(StartUp, ShutdownDestroysTheToolsOnceTheLastReferenceGoes) {
  Manager* manager = start(pluginFolder("good").c_str());
  ASSERT_NE(manager, nullptr);
  TestPlugins::Probe* tools = probe("tools");
  ASSERT_NE(tools, nullptr);
  const qsizetype before = tools->journal.size();
  Utils::Ref<JEditor::Tool> kept = manager->pluginManager()->tool("vesk/core/audio");
  Manager::shutdown();
  QStringList destroyed = tools->journal.mid(before);
  destroyed.sort();
  EXPECT_EQ(destroyed, (QStringList{"destroy vesk/commgr", "destroy vesk/core/tree"}));
  kept = nullptr;
  EXPECT_EQ(tools->journal.last(), QString("destroy vesk/core/audio"));
}

TEST_F(StartUp, ALibraryThatCannotLoadIsLoggedAndTheNextOneLoads) {
  JkitTesting::LogCapture capture;
  const std::string path = pluginFolder("broken") + ";" + pluginFolder("good");
  ASSERT_NE(start(path.c_str()), nullptr);
  ASSERT_EQ(capture.errors->lines.size(), 1u);
  const std::string library = pluginFolder("broken") + "/libJEPlugTestBroken.so";
  EXPECT_EQ(capture.errors->lines[0], "error|JEManager|Failed to load plugin '" + library + "': " + library +
                                          ": undefined symbol: jemanagerTestFunctionThatNobodyDefines")
      << "the path with '/' and the loader's reason";
  EXPECT_NE(probe("tools"), nullptr);
}

TEST(OneTestAProcess, ARunOfMoreThanOneTestIsRefusedWithHowToRunThem) {
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const JkitTesting::CommandOutcome run = JkitTesting::runCommand("'" + self + "' --gtest_filter='StartUp.*' 2>&1");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.output.find("jemanager_tests: 6 tests asked for, but each test of jemanager_tests runs in a "
                            "process of its own.\nRun them all with:  ctest --test-dir <build folder> -L "
                            "jemanager_tests\nor one of them with:  jemanager_tests --gtest_filter=<suite>.<test>\n"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("[ RUN"), std::string::npos) << "no test ran";
}

// A temporary folder that is the current one while it lives.
class CurrentFolder {
 public:
  CurrentFolder() : saved_(fs::current_path()) {
    std::string pattern = (fs::temp_directory_path() / "jemanager-XXXXXX").string();
    root_ = mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
  }
  ~CurrentFolder() {
    fs::current_path(saved_);
    if (!root_.empty()) fs::remove_all(root_);
  }
  CurrentFolder(const CurrentFolder&) = delete;
  CurrentFolder& operator=(const CurrentFolder&) = delete;

  // Makes `folder` below the root the current folder.
  void enter(const fs::path& folder) {
    fs::create_directories(root_ / folder);
    fs::current_path(root_ / folder);
  }
  // Puts a copy of the stray plug-in at `folder` below the root.
  void plantStray(const fs::path& folder) {
    fs::create_directories(root_ / folder);
    fs::copy_file(pluginFolder("stray") + "/libJEPlugTestStray.so", root_ / folder / "libJEPlugTestStray.so");
  }

 private:
  fs::path saved_;
  fs::path root_;
};

TEST_F(StartUp, RelativeFoldersLieInTheProgramsFolderAndNeverInTheCurrentOne) {
  CurrentFolder current;
  // The relative folder names the good plug-in from the program's folder and a stray one from the current one.
  current.plantStray(fs::path("testplugins/jemanager/good"));
  current.plantStray(fs::path("work"));
  current.enter("work");
  const std::string path = std::string(".;;") + TEST_PLUGINS_FROM_PROGRAM + "/good";
  ASSERT_NE(start(path.c_str()), nullptr);
  EXPECT_NE(probe("tools"), nullptr);
  EXPECT_EQ(probe("stray"), nullptr);
  EXPECT_TRUE(prompter_.questions().empty());
}

TEST_F(StartUp, AMissingPathMeansTheProgramsFolder) {
  CurrentFolder current;
  current.plantStray(fs::path("work"));
  current.enter("work");
  ASSERT_NE(start(nullptr), nullptr);
  EXPECT_EQ(probe("stray"), nullptr);
  EXPECT_EQ(probe("tools"), nullptr);
  EXPECT_TRUE(prompter_.questions().empty());
}

TEST_F(StartUp, AnEmptyPathHidesTheSplashAsksItsQuestionAndStartUpGoesOn) {
  JIF_PutConfigString(JEditor::kPluginsPathKey, "");
  Manager::initQt(argumentCount, arguments);
  QWidget* splash = new QWidget;
  splash->show();
  Manager* manager = Manager::initialise(QString(), splash);
  ASSERT_NE(manager, nullptr);
  EXPECT_TRUE(splash->isHidden());
  ASSERT_EQ(prompter_.questions().size(), 1u);
  const JEditor::ScriptedPrompter::Question& question = prompter_.questions()[0];
  EXPECT_EQ(question.kind, JEditor::Prompter::Kind::Information);
  EXPECT_EQ(question.caption, QString("No plugins path defined"));
  EXPECT_EQ(question.text, QString("You must define the plugins path in Tools...Preferences...Core...Paths...Plugins "
                                   "to access JEditor's functionality"));
  EXPECT_EQ(question.buttons, QStringList{"OK"});
  EXPECT_TRUE(manager->pluginManager());
  EXPECT_EQ(manager->pluginManager()->builders("vesk/core/tool").count(), 0u);
  Manager::clearSplash();
  delete splash;
}

}  // namespace
