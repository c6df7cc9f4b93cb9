// The editor's program: the run time takes its own options first, then the editor starts with the start file
// given, runs until its main window closes and shuts down. With --screenshot it writes a picture of the main
// window once the event loop has started and ends; with --save-all it saves the start file's project and
// ends. Questions in both take their default answers. With --show-log the message log shows from the start.
// SIGINT and SIGTERM end the run as File > Exit does, without the question: what was not saved is named on
// the standard error and left unsaved.
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <QtCore/QSocketNotifier>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QTreeWidget>

#include <memory>
#include <string>

#include "jemanager/batch_prompter.h"
#include "jemanager/file_manager.h"
#include "jemanager/main_window.h"
#include "jemanager/manager.h"
#include "jemanager/prompter.h"
#include "jemanager/user_interface_manager.h"
#include "jserver/application.h"
#include "jsys/config.h"

namespace {

constexpr int kBadUsage = 2;
// Turns of the event loop before a screenshot: enough for the screen to load and draw the scene in view.
constexpr int kSettlingTurns = 40;

const char kUsage[] =
    "Usage: jeditor [options] [file]\n"
    "Starts the editor and opens the file, when one is given.\n"
    "Options:\n"
    "  --screenshot <file>  once the main window shows, with the tree's top rows open and the 3-D screen's\n"
    "                       first frames drawn, write a PNG picture of it as the display shows it to the\n"
    "                       file and end (exit 1 when it cannot be written); questions take their default\n"
    "                       answers\n"
    "  --save-all           once the start file is open, save the project and its files and end: exit 0\n"
    "                       when every save succeeded, 1 otherwise; questions take their default answers\n"
    "  --show-log           show the message log at start\n"
    "  --help               print this text and end\n"
    "The run time's own options (-jheadless, -jstep <seconds>, ...) are taken first.\n";

struct Options {
  QString startFile;
  QString screenshot;
  bool saveAll = false;
  bool showLog = false;
  bool help = false;
};

// The run time's options that end a loop of its own; the editor's loop is the toolkit's.
const char* const kLoopOptions[] = {"-jticks", "-jscreenshot"};

// Empty when the arguments are good; else what is wrong with them: an option that is not ours, one without
// its value, or a second file.
std::string parse(int argc, char** argv, Options& options) {
  bool haveFile = false;
  for (int index = 1; index < argc; ++index) {
    const char* argument = argv[index];
    if (strcmp(argument, "--help") == 0) {
      options.help = true;
    } else if (strcmp(argument, "--show-log") == 0) {
      options.showLog = true;
    } else if (strcmp(argument, "--save-all") == 0) {
      options.saveAll = true;
    } else if (strcmp(argument, "--screenshot") == 0) {
      if (++index == argc) return std::string("the option '") + argument + "' needs a file";
      options.screenshot = QString::fromLocal8Bit(argv[index]);
    } else if (argument[0] == '-') {
      return std::string("unknown option '") + argument + "'";
    } else if (haveFile) {
      return std::string("a second file '") + argument + "'";
    } else {
      options.startFile = QString::fromLocal8Bit(argument);
      haveFile = true;
    }
  }
  return std::string();
}

// Empty, or the refusal of a run-time option that the editor does not take.
std::string loopOptionIn(int argc, char** argv) {
  for (int index = 1; index < argc; ++index) {
    for (const char* option : kLoopOptions) {
      if (strcmp(argv[index], option) == 0) {
        return std::string("the option '") + option +
               "' ends the run time's own loop, which the editor does not run; --screenshot <file> writes a "
               "picture of the main window";
      }
    }
  }
  return std::string();
}

int refuse(const std::string& reason) {
  fprintf(stderr, "jeditor: %s\n", reason.c_str());
  fputs(kUsage, stderr);
  return kBadUsage;
}

// The main window as the display shows it: under X read from the screen, so that what draws into native
// child windows shows too; elsewhere as the widgets paint it. The window is first waited for until the
// window system shows it, and painted.
QPixmap picture(QMainWindow& window) {
  QWindow* handle = window.windowHandle();
  while (handle && !handle->isExposed()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  window.repaint();
  QGuiApplication::sync();
  if (QGuiApplication::platformName() == QLatin1String("xcb") && window.screen()) {
    return window.screen()->grabWindow(window.winId());
  }
  return window.grab();
}

// What a picture of a start file shows: the tree's top rows open, and the frames that the 3-D screen draws
// from the timers of the event loop.
void settle(QMainWindow& window) {
  if (auto* tree = window.findChild<QTreeWidget*>(QStringLiteral("TreeView"))) {
    for (int row = 0; row < tree->topLevelItemCount(); ++row) tree->topLevelItem(row)->setExpanded(true);
  }
  for (int turn = 0; turn < kSettlingTurns; ++turn) QCoreApplication::processEvents();
}

JEditor::MainWindow* mainWindow() {
  JEditor::Manager* manager = JEditor::Manager::instance();
  const Utils::Ref<JEditor::UIManager> ui = manager ? manager->uiManager() : Utils::Ref<JEditor::UIManager>();
  return ui ? ui->mainWindow() : nullptr;
}

Utils::Ref<JEditor::FileManager> fileManager() {
  JEditor::Manager* manager = JEditor::Manager::instance();
  return manager ? manager->fileManager() : Utils::Ref<JEditor::FileManager>();
}

// Closes the project without saving and then the main window, which ends the event loop; with a reason, the
// files whose changes are lost are named with it.
void closeWithoutSaving(const char* reason) {
  if (const Utils::Ref<JEditor::FileManager> files = fileManager()) {
    const QStringList unsaved = files->discardOpenFiles();
    for (const QString& name : reason ? unsaved : QStringList()) {
      fprintf(stderr, "jeditor: %s: the changes of '%s' were not saved\n", reason, name.toLocal8Bit().constData());
    }
  }
  if (JEditor::MainWindow* window = mainWindow()) window->widget()->close();
  QCoreApplication::quit();
}

// Writes the picture and closes the main window, which ends the event loop.
void takeScreenshot(const QString& file, bool& written) {
  if (JEditor::MainWindow* window = mainWindow()) {
    settle(*window->widget());
    written = picture(*window->widget()).save(file, "PNG");
  }
  if (!written) fprintf(stderr, "jeditor: cannot write the screenshot '%s'\n", file.toLocal8Bit().constData());
  closeWithoutSaving(nullptr);
}

// Saves the open project and its files, then closes the main window, which ends the event loop.
void saveAll(bool& saved) {
  const Utils::Ref<JEditor::FileManager> files = fileManager();
  saved = files && files->saveAll();
  if (!saved) fputs("jeditor: the project was not saved whole\n", stderr);
  closeWithoutSaving(nullptr);
}

// The write end of the pipe that the signal handler writes to; the event loop reads the other end.
int signalWriteEnd = -1;

void onSignal(int) {
  const char signalled = 1;
  if (write(signalWriteEnd, &signalled, 1) < 0) return;
}

// How often a signalled run looks again whether the editor is free to end.
constexpr int kSignalRetryMilliseconds = 50;

// The run ends from the event loop's own turn while nothing is under way: a load, a save or another modal loop
// first finishes; a question that is open is answered by closing its box.
void endWhenIdle() {
  JEditor::Manager* manager = JEditor::Manager::instance();
  const bool busy = manager && manager->busy() > 0;
  if (QThread::currentThread()->loopLevel() == 1 && !busy) {
    closeWithoutSaving("ended by a signal");
    return;
  }
  if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
  QTimer::singleShot(kSignalRetryMilliseconds, endWhenIdle);
}

// SIGINT and SIGTERM reach the event loop through a pipe, where the run ends as File > Exit ends it.
void endOnSignals() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
  signalWriteEnd = ends[1];
  auto* notifier = new QSocketNotifier(ends[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, [notifier] {
    notifier->setEnabled(false);
    QTimer::singleShot(0, endWhenIdle);
  });
  struct sigaction action = {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

// A configuration store that jsys refuses keeps every setting from being read or kept: the user is told.
void tellOfADamagedConfigurationStore() {
  char damage[PATH_MAX + 256];
  if (JIF_ConfigStoreDamage(damage, sizeof damage) == 0) return;
  JEditor::Prompter::Message box;
  box.kind = JEditor::Prompter::Kind::Warning;
  box.caption = QStringLiteral("Configuration store damaged");
  box.text = QString::fromLocal8Bit(damage);
  JEditor::Prompter::current().message(box);
}

// The log's dock window is the main window's, made hidden with it.
void showLog() {
  JEditor::MainWindow* window = mainWindow();
  if (!window) return;
  if (auto* log = window->widget()->findChild<QDockWidget*>(QStringLiteral("LogDisplayWidget"))) log->show();
}

}  // namespace

#ifdef JKIT_SANITIZE
// The system's libraries under the toolkit keep allocations for the process's life; they are not leaks of ours.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libdbus\n"
         "leak:libfontconfig\n";
}
#endif

int main(int argc, char** argv) {
  const std::string loopOption = loopOptionIn(argc, argv);
  if (!loopOption.empty()) return refuse(loopOption);
  if (J::Application::app().init(argc, argv) != 0) {
    return refuse("a run-time option lacks its value or has a bad one");
  }
  Options options;
  const std::string wrong = parse(argc, argv, options);
  if (!wrong.empty()) return refuse(wrong);
  if (options.help) {
    fputs(kUsage, stdout);
    return 0;
  }
  std::unique_ptr<JEditor::BatchPrompter> batch;
  const bool batchRun = !options.screenshot.isEmpty() || options.saveAll;
  if (batchRun) {
    batch = std::make_unique<JEditor::BatchPrompter>();
    JEditor::Prompter::install(batch.get());
  }
  JEditor::Manager::initQt(argc, argv);
  endOnSignals();
  JEditor::Manager::initialise(options.startFile, nullptr);
  tellOfADamagedConfigurationStore();
  if (options.showLog) showLog();
  bool written = false;
  bool saved = false;
  if (options.saveAll) {
    QTimer::singleShot(0, [&saved] { saveAll(saved); });
  } else if (!options.screenshot.isEmpty()) {
    QTimer::singleShot(0, [&options, &written] { takeScreenshot(options.screenshot, written); });
  }
  JEditor::Manager::run();
  JEditor::Manager::shutdown();
  if (batch) JEditor::Prompter::install(nullptr);
  if (options.saveAll) return saved ? 0 : 1;
  return options.screenshot.isEmpty() || written ? 0 : 1;
}
