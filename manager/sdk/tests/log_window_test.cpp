// The message log offscreen: colours by class and source, info never shown, the cut back from twice LogSize to
// LogSize, a pause that holds back only the newest LogSize lines and a clear while paused, four threads and the
// GUI thread logging at once, markup shown as its characters, the loggers put back when the view goes, and the
// floating dock's size and F1 key.
#include <gtest/gtest.h>
#include <stdio.h>

#include <QtGui/QShortcut>
#include <QtGui/QTextBlock>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "jemanager/uipref.h"
#include "jeditor_logger.h"
#include "log_display_view.h"
#include "log_display_widget.h"
#include "log_manager_impl.h"
#include "project_fakes.h"

namespace {

using JEditor::LogDisplayView;
using Utils::MessageClass;

// Red is expected for errors of the log and fatal messages of the toolkit, olive for the warnings
// of both, green for debug lines of the log and grey for those of the toolkit.
const QColor kRed(128, 0, 0);
const QColor kOlive(128, 128, 0);
const QColor kGreen(0, 128, 0);
const QColor kGrey(128, 128, 128);

// Keeps what reaches it, from any thread.
class KeepingLogger : public Utils::Logger {
 public:
  void print(MessageClass, const char* format, va_list args) override {
    // Longer text is cut to 511 characters and the terminator. The text is formatted before the
    // lock is taken, so threads wait for one another only while a line is appended.
    char text[512];
    vsnprintf(text, sizeof text, format, args);
    const std::lock_guard<std::mutex> guard(lock_);
    lines.append(QString::fromUtf8(text));
  }
  // Read by the tests without the lock, so no other thread may be logging at that time.
  QStringList lines;

 private:
  std::mutex lock_;
};

class LogTest : public ::testing::Test {
 protected:
  // The limits of 200 and 400 lines in the tests below follow from this LogSize. All loggers are
  // saved before the first one is replaced, so that TearDown() can put them back.
  void SetUp() override {
    JEditor::UIPref::instance().setLogSize(200);
    log_ = Utils::Log::theLog();
    category_ = log_->getCategory("LogWindowTest", 5, true);
    for (MessageClass kind : kClasses) before_[static_cast<int>(kind)] = log_->logger(kind);
    for (MessageClass kind : kClasses) log_->setLogger(kind, Utils::Ref<Utils::Logger>(keeping_.get()));
  }
  void TearDown() override {
    // The view goes first because it puts back the loggers it found, which are the keeping ones.
    // In the other order these would stay in the log after the test.
    view_.reset();
    for (MessageClass kind : kClasses) log_->setLogger(kind, before_[static_cast<int>(kind)]);
  }

  // The first call makes the view, which then takes over errors, warnings and debug lines. Tests
  // call it on its own line before they log; a line printed earlier would reach keeping_ instead.
  LogDisplayView& view() {
    if (!view_) view_ = std::make_unique<LogDisplayView>(nullptr);
    return *view_;
  }
  void print(MessageClass kind, const char* text) {
    // The text goes through "%s", so a percent sign in it is not read as a format.
    log_->print(kind, category_, kind == MessageClass::Debug ? 0 : -1, __FILE__, __LINE__, "%s", text);
  }
  // Lines are queued as posted events and get to the window when these are delivered. This
  // delivers them at once without an event loop, and must be called on the GUI thread.
  static void drain() { QCoreApplication::sendPostedEvents(); }

  QStringList lines() {
    QStringList texts;
    const QTextDocument* document = view().txtEdtLog_->document();
    // An empty QTextDocument still has one block, which would otherwise be returned as one empty
    // line.
    if (document->isEmpty()) return texts;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) texts.append(block.text());
    return texts;
  }
  QColor colourOfLine(int index) {
    const QTextBlock block = view().txtEdtLog_->document()->findBlockByNumber(index);
    // Takes the colour of the first run of text in the line, so the line must exist and must not
    // be empty.
    return block.begin().fragment().charFormat().foreground().color();
  }

  static constexpr MessageClass kClasses[] = {MessageClass::Error, MessageClass::Warning, MessageClass::Info,
                                              MessageClass::Debug};
  // The first member that is not static, so it is destroyed last, after any widget the fixture
  // still holds.
  std::unique_ptr<QApplication> application_ = ProjectTest::makeApplication();
  Utils::Log* log_ = nullptr;
  int category_ = 0;
  // Indexed by the value of the MessageClass, so the four classes must have values from 0 to 3.
  Utils::Ref<Utils::Logger> before_[4];
  Utils::Ref<KeepingLogger> keeping_ = new KeepingLogger;
  std::unique_ptr<LogDisplayView> view_;
};

TEST_F(LogTest, LinesTakeTheColoursOfTheirClassAndSourceAndInfoNeverShows) {
  view();
  print(MessageClass::Error, "an error");
  print(MessageClass::Warning, "a warning");
  print(MessageClass::Info, "some information");
  print(MessageClass::Debug, "a debug line");
  // The toolkit lines are posted straight to the logger with the colour of their type. A real
  // qFatal() would end the process.
  view().logger()->post(JEditor::JEditorLogger::colourOf(QtWarningMsg), QStringLiteral("a toolkit warning"));
  view().logger()->post(JEditor::JEditorLogger::colourOf(QtDebugMsg), QStringLiteral("a toolkit debug line"));
  view().logger()->post(JEditor::JEditorLogger::colourOf(QtFatalMsg), QStringLiteral("a toolkit fatal line"));
  view().logger()->post(JEditor::JEditorLogger::colourOf(QtCriticalMsg), QStringLiteral("a toolkit critical line"));
  drain();
  EXPECT_EQ(lines(), (QStringList{"error|LogWindowTest|an error", "warning|LogWindowTest|a warning",
                                  "debug[0]|LogWindowTest|a debug line", "a toolkit warning", "a toolkit debug line",
                                  "a toolkit fatal line", "a toolkit critical line"}));
  // In the order of the lines above. The last one, a critical toolkit message, is black and not
  // red.
  const QColor expected[] = {kRed, kOlive, kGreen, kOlive, kGrey, kRed, QColor(0, 0, 0)};
  for (int line = 0; line < 7; ++line) EXPECT_EQ(colourOfLine(line), expected[line]) << line;
  EXPECT_EQ(keeping_->lines, QStringList{"info|LogWindowTest|some information"}) << "info keeps the logger it had";
}

TEST_F(LogTest, AMessageIsCutAt478CharactersAndMarkupShowsItsCharacters) {
  view();
  const std::string longText(600, 'x');
  print(MessageClass::Error, longText.c_str());
  print(MessageClass::Warning, "<b>Crate</b> &amp; <i>Box</i>");
  drain();
  ASSERT_EQ(lines().size(), 2);
  const QString prefix = QStringLiteral("error|LogWindowTest|");
  // The limit counts the prefix: its 20 characters leave room for 458 of the 600. The second
  // message still starts a line of its own, so the line break is not lost in the cut.
  EXPECT_EQ(lines()[0], prefix + QString(478 - prefix.size(), 'x'));
  // Read as HTML, the tags would vanish and the entity would become a single character.
  EXPECT_EQ(lines()[1], "warning|LogWindowTest|<b>Crate</b> &amp; <i>Box</i>");
}

TEST_F(LogTest, TheWindowGrowsToTwiceLogSizeAndIsThenCutBackToLogSize) {
  for (const unsigned int size : {200u, 3u}) {
    JEditor::UIPref::instance().setLogSize(size);
    // A new view for each size, so the count starts from an empty window.
    view_.reset();
    const int limit = static_cast<int>(size);
    for (int line = 0; line < 2 * limit; ++line) view().addLine(kRed, QStringLiteral("line %1\n").arg(line));
    EXPECT_EQ(lines().size(), 2 * limit) << size;
    view().addLine(kRed, QStringLiteral("line %1\n").arg(2 * limit));
    const QStringList kept = lines();
    ASSERT_EQ(kept.size(), limit) << size;
    EXPECT_EQ(kept.first(), QStringLiteral("line %1").arg(limit + 1));
    EXPECT_EQ(kept.last(), QStringLiteral("line %1").arg(2 * limit));
  }
}

TEST_F(LogTest, APauseHoldsBackOnlyTheNewestLinesAndAClearWhilePausedEmptiesThem) {
  view().btnPause_->setChecked(true);
  for (int line = 0; line < 1000; ++line) {
    // Even numbers are red and odd ones olive, so the colours after the pause show that each held
    // line kept its own.
    view().addLine(line % 2 ? kOlive : kRed, QStringLiteral("held %1\n").arg(line));
  }
  EXPECT_TRUE(lines().isEmpty());
  // Of the 1000 lines the newest 200 are held, 800 to 999. Memory stays bounded however long the
  // pause lasts.
  EXPECT_EQ(view().pendingCount(), 200);
  view().btnPause_->setChecked(false);
  const QStringList shown = lines();
  ASSERT_EQ(shown.size(), 200);
  EXPECT_EQ(shown.first(), "held 800");
  EXPECT_EQ(shown.last(), "held 999");
  EXPECT_EQ(colourOfLine(0), kRed);
  EXPECT_EQ(colourOfLine(1), kOlive);

  view().btnPause_->setChecked(true);
  view().addLine(kRed, QStringLiteral("held again"));
  view().btnClear_->click();
  EXPECT_TRUE(lines().isEmpty());
  EXPECT_EQ(view().pendingCount(), 0);
  EXPECT_TRUE(view().btnPause_->isChecked()) << "a clear keeps the pause";
  // Ending the pause would bring back any line that the clear had left waiting.
  view().btnPause_->setChecked(false);
  EXPECT_TRUE(lines().isEmpty());
}

// Each line is "<thread> <number>"; the lines of one thread show in the order logged.
TEST_F(LogTest, FourThreadsAndTheGuiThreadLogTogetherAndTheWindowEndsWithTheNewestLines) {
  view();
  constexpr int kThreads = 4;
  constexpr int kEach = 25000;
  // Each thread counts itself off after its last line, and the GUI thread logs and drains until
  // none is left, so that lines are queued and shown at the same time.
  std::atomic<int> running{kThreads};
  std::vector<std::thread> threads;
  for (int thread = 0; thread < kThreads; ++thread) {
    threads.emplace_back([this, thread, &running] {
      for (int line = 0; line < kEach; ++line) {
        log_->print(MessageClass::Warning, category_, -2, __FILE__, __LINE__, "t%d %d", thread, line);
      }
      --running;
    });
  }
  int guiLines = 0;
  while (running > 0) {
    log_->print(MessageClass::Error, category_, -3, __FILE__, __LINE__, "gui %d", guiLines++);
    drain();
  }
  // The threads use locals of this test, so they must end before it does. The drain after the
  // joins shows what was queued since the last one in the loop.
  for (std::thread& thread : threads) thread.join();
  drain();

  std::map<QString, int> lastOf;
  for (const QString& line : lines()) {
    // Takes what follows the last bar, so "warning|LogWindowTest|t2 17" gives "t2" and "17". Two
    // lines mixed into one would fail the checks on the parts.
    const QStringList parts = line.section('|', -1).split(' ');
    ASSERT_EQ(parts.size(), 2) << line.toStdString();
    bool number = false;
    const int value = parts[1].toInt(&number);
    ASSERT_TRUE(number) << line.toStdString();
    const auto seen = lastOf.find(parts[0]);
    if (seen != lastOf.end()) {
      // Numbers must rise but may have gaps, as old lines are dropped.
      EXPECT_LT(seen->second, value) << line.toStdString();
    }
    lastOf[parts[0]] = value;
  }
  // Twice the LogSize of 200.
  EXPECT_LE(lines().size(), 400);

  for (int line = 0; line < 200; ++line) {
    log_->print(MessageClass::Error, category_, -3, __FILE__, __LINE__, "newest %d", line);
  }
  drain();
  const QStringList kept = lines();
  ASSERT_GE(kept.size(), 200);
  for (int line = 0; line < 200; ++line) {
    // Counted from the end, since between 200 and 400 lines can be left. With 250 kept, "newest 0"
    // is at index 50.
    EXPECT_EQ(kept[kept.size() - 200 + line], QStringLiteral("error|LogWindowTest|newest %1").arg(line));
  }
  EXPECT_TRUE(keeping_->lines.isEmpty()) << "every line went to the window";
}

TEST_F(LogTest, AfterTheViewIsGoneAnErrorReachesTheLoggerThatWasThereBefore) {
  view();
  print(MessageClass::Error, "queued, never drained");
  // The view goes while a line still waits. The drain after it must do no harm, and the line is
  // lost: it is missing from the list expected below.
  view_.reset();
  drain();
  print(MessageClass::Error, "after the view");
  print(MessageClass::Warning, "a warning after the view");
  EXPECT_EQ(keeping_->lines,
            (QStringList{"error|LogWindowTest|after the view", "warning|LogWindowTest|a warning after the view"}));
}

TEST_F(LogTest, TheDockTakesTheToolkitsMessagesAndFloatsAt300By300WithOneF1) {
  QMainWindow window;
  QMenu viewMenu;
  ProjectTest::FakeManager manager;
  Utils::Ref<JEditor::LogManagerImpl> logs = new JEditor::LogManagerImpl(manager);
  logs->addViewMenuItems(&viewMenu, &window);
  JEditor::LogDisplayWidget* dock = logs->dock();
  ASSERT_TRUE(dock);
  EXPECT_EQ(dock->objectName(), "LogDisplayWidget");
  EXPECT_EQ(dock->windowTitle(), "Log");
  EXPECT_EQ(window.dockWidgetArea(dock), Qt::BottomDockWidgetArea);
  // The dock is made hidden, and the menu entry shows it.
  EXPECT_TRUE(dock->isHidden());
  ASSERT_EQ(viewMenu.actions().size(), 1);
  EXPECT_EQ(viewMenu.actions()[0]->text(), "Message &Log");
  window.show();
  viewMenu.actions()[0]->trigger();
  EXPECT_FALSE(dock->isHidden());

  // This goes through Qt's own message handling, unlike the lines posted by hand above, and so
  // shows that the log manager has taken it over.
  qWarning("a toolkit warning");
  drain();
  const QTextDocument* document = dock->view()->txtEdtLog_->document();
  // Looks at the last block alone, so other toolkit messages logged earlier do not matter.
  EXPECT_EQ(document->lastBlock().text(), "a toolkit warning");
  EXPECT_EQ(document->lastBlock().begin().fragment().charFormat().foreground().color(), kOlive);

  // Several rounds, because a shortcut left behind by docking would make two of them in the next
  // round. The size must also be the same each time the dock floats.
  for (int round = 0; round < 3; ++round) {
    dock->setFloating(true);
    EXPECT_EQ(dock->size(), QSize(300, 300));
    EXPECT_EQ(dock->findChildren<QShortcut*>().size(), 1);
    EXPECT_TRUE(dock->helpKey().present());
    dock->setFloating(false);
    EXPECT_TRUE(dock->findChildren<QShortcut*>().isEmpty());
  }
}

}  // namespace
