// Tests of the log: line heads, category filtering, the "JUtils.Log" configuration keys, the loggers and the
// routing of the system interface's reports. Every log under test is made on a configuration store of the
// test's own.
#include "jutils/log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "jsys/config.h"
#include "jsys/coop.h"
#include "jsys/report.h"
#include "jutils/loggers.h"
#include "log_support.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;
using Utils::Log;
using Utils::MessageClass;
using Utils::Ref;
using UtilsTest::ConfigScope;
using UtilsTest::readFile;
using UtilsTest::RecordingLogger;
using UtilsTest::StderrCapture;
using UtilsTest::writeFile;

// Checks the log from outside: a test sets configuration keys or calls setters, prints through a
// log, then compares the text that reached a logger. That text comes from the recorder's vectors,
// a capture of the standard error stream, a log file or a message box function. The keys are read
// when a log is made, so a test writes them first and makes its log afterwards. A fixture object
// lives for one test and starts with an empty store and recorder. The test of system reports uses
// the process-wide log and has to put its settings back.
class LogTest : public ::testing::Test {
 protected:
  // A log made on the keys written so far, every class on the recorder.
  Ref<Log> makeLog() {
    Ref<Log> log = new Log;
    // Replaces whatever logger the keys chose. Logs made one after another share this recorder, so
    // their lines add up in it.
    log->setLogger(recorder_);
    return log;
  }

  // A view of the live vector, not a copy. The recorder has no lock, so read it after all printing
  // threads are joined.
  const std::vector<std::string>& lines() const { return recorder_->lines; }

  // Declared first, so the environment names the test's own store before anything else is built,
  // and the folder goes last.
  ConfigScope config_;
  // The fixture's own reference keeps the recorded lines readable after the log that printed them
  // is gone.
  Ref<RecordingLogger> recorder_ = new RecordingLogger;
};

TEST_F(LogTest, HeadsFollowClassLevelAndVerbosity) {
  struct Case {
    unsigned int verbosity;
    MessageClass messageClass;
    int level;
    const char* expected;
  };
  // A level below zero leaves the brackets out, while level 0 is shown: info at -1 gives "info|",
  // at 0 "info[0]|". Verbosity 1 puts file and line between category and text.
  const Case cases[] = {
      {0, MessageClass::Debug, 2, "debug[2]|utils|value 7"},
      {0, MessageClass::Error, -3, "error|utils|value 7"},
      {0, MessageClass::Warning, -2, "warning|utils|value 7"},
      {0, MessageClass::Info, -1, "info|utils|value 7"},
      {0, MessageClass::Info, 0, "info[0]|utils|value 7"},
      {1, MessageClass::Debug, 2, "debug[2]|utils|file.cpp:34|value 7"},
      {1, MessageClass::Error, -3, "error|utils|file.cpp:34|value 7"},
  };
  for (const Case& c : cases) {
    Ref<Log> log = makeLog();
    // Needed for the debug cases: debug lines pass only in an enabled category and up to its
    // level, here 2 against 10.
    log->setEnabled(true);
    log->setLevel(10);
    log->setVerbosity(c.verbosity);
    log->print(c.messageClass, "utils", c.level, "file.cpp", 34, "value %d", 7);
    EXPECT_THAT(lines(), ElementsAre(c.expected)) << c.expected;
    // The next round's log prints to the same recorder, and ElementsAre with one element would
    // fail on a leftover line.
    recorder_->lines.clear();
  }
}

TEST_F(LogTest, VerbosityTwoAddsTimeAndTasks) {
  Ref<Log> log = makeLog();
  log->setEnabled(true);
  log->setLevel(10);
  log->setVerbosity(2);
  log->print(MessageClass::Debug, "utils", 2, "file.cpp", 34, "value %d", 7);
  // The task id is known only at run time, so it is built into the pattern. The time before it is
  // matched by shape alone, with six digits after the point.
  const std::string tasks = "\\|0\\|" + std::to_string(JIF_CurrentTaskIdCoop()) + "\\|";
  EXPECT_THAT(lines(), ElementsAre(MatchesRegex("debug\\[2\\]\\|utils\\|file\\.cpp:34\\|[0-9]+\\.[0-9]{6}" + tasks +
                                                "value 7")));
}

TEST_F(LogTest, WithoutConfigurationErrorsGoToStandardErrorAndDebugIsFiltered) {
  Ref<Log> log = new Log;
  // With no logger key in the store the log falls back to the shared default logger.
  EXPECT_EQ(log->logger(MessageClass::Error), Log::theDefaultLogger());
  StderrCapture capture;
  // An error passes though "utils" was never enabled; the debug line after it, even at level 0,
  // does not.
  log->print(MessageClass::Error, "utils", -3, "file.cpp", 1, "broken %s", "pipe");
  log->print(MessageClass::Debug, "utils", 0, "file.cpp", 2, "hidden");
  EXPECT_EQ(capture.text(), "error|utils|broken pipe\n");
}

TEST_F(LogTest, HeadTextsArePrintedLiterally) {
  Ref<Log> log = makeLog();
  log->setVerbosity(1);
  // A logger receives a format with its arguments, not finished text. If the head's "%s" stayed
  // active there, it would consume the 50 meant for "%d"; only the caller's own format may be
  // expanded.
  log->print(MessageClass::Error, "100%s%n", -3, "dir%d/file.cpp", 5, "rate %d%%", 50);
  EXPECT_THAT(lines(), ElementsAre("error|100%s%n|dir%d/file.cpp:5|rate 50%"));
}

TEST_F(LogTest, LinesAreCutAt480Characters) {
  Ref<Log> log = makeLog();
  const std::string text(600, 'x');
  log->print(MessageClass::Error, "utils", -3, "f", 1, text.c_str());
  ASSERT_EQ(lines().size(), 1u);
  // The limit counts the head: "error|utils|" takes 12 of the 480 characters, which leaves 468 of
  // the 600 x's.
  EXPECT_EQ(lines()[0], "error|utils|" + std::string(480 - 12, 'x'));

  // A "%" of the head that no longer fits whole is left out, not cut in half.
  const std::string category = std::string(473, 'a') + "%b";
  // "error|" and 473 a's make 479 characters. One place is left, too little for the "%", and
  // nothing after it is printed either, so the line ends at 479.
  log->print(MessageClass::Error, category.c_str(), -3, "f", 1, "tail");
  ASSERT_EQ(lines().size(), 2u);
  EXPECT_EQ(lines()[1], "error|" + std::string(473, 'a'));
}

TEST_F(LogTest, CategoriesAreFoundByExactName) {
  Ref<Log> log = makeLog();
  // Asking for an unknown name makes the category, so the second call below must find this one
  // rather than add another.
  const int utils = log->getCategory("utils");
  EXPECT_EQ(log->getCategory("utils"), utils);
  const int upper = log->getCategory("Utils");
  EXPECT_NE(upper, utils);
  EXPECT_STREQ(log->getCategory(upper), "Utils");
  // Indexes are given out in order, so the one after the newest is unused. This lookup answers
  // null for a bad index, where print() and setLevel() assert.
  EXPECT_EQ(log->getCategory(upper + 1), nullptr);
  EXPECT_EQ(log->getCategory(-1), nullptr);
}

TEST_F(LogTest, DebugPrintsOnlyInEnabledCategoriesUpToTheirLevel) {
  Ref<Log> log = makeLog();
  log->setLevel(3);
  // Makes the category with its own level 5 and enabled, independent of the log's level 3 and
  // disabled state.
  const int render = log->getCategory("render", 5, true);
  const int world = log->getCategory("world");
  EXPECT_FALSE(log->enabled(world));
  EXPECT_EQ(log->level(world), 3);
  EXPECT_TRUE(log->willPrint(MessageClass::Debug, render, 5));
  EXPECT_FALSE(log->willPrint(MessageClass::Debug, render, 6));
  EXPECT_FALSE(log->willPrint(MessageClass::Debug, world, 0));
  // Level and enabled state filter debug lines only: an info line passes at level 99 in a disabled
  // category.
  EXPECT_TRUE(log->willPrint(MessageClass::Info, world, 99));
  // An index without a category gives a plain false here, not an assertion.
  EXPECT_FALSE(log->willPrint(MessageClass::Error, world + 1, -3));

  // The log-wide switch also reaches categories that exist already, so "world" now prints up to
  // its level 3.
  log->setEnabled(true);
  EXPECT_TRUE(log->enabled(render));
  EXPECT_TRUE(log->willPrint(MessageClass::Debug, world, 3));
  // With an index the level changes for that category alone.
  log->setLevel(render, 1);
  EXPECT_EQ(log->level(render), 1);
  EXPECT_EQ(log->level(world), 3);

  // A null logger silences its message class, whatever the category allows.
  log->setLogger(MessageClass::Warning, Ref<Utils::Logger>());
  EXPECT_FALSE(log->willPrint(MessageClass::Warning, world, -2));
}

TEST_F(LogTest, StatsCountPrintedMessagesOnly) {
  Ref<Log> log = makeLog();
  log->print(MessageClass::Error, "utils", -3, "f", 1, "e");
  log->print(MessageClass::Warning, "utils", -2, "f", 1, "w");
  log->print(MessageClass::Warning, "utils", -2, "f", 1, "w");
  // Filtered, since "utils" is not enabled yet, so it must not show up in the debug count.
  log->print(MessageClass::Debug, "utils", 0, "f", 1, "filtered");
  log->setEnabled(true);
  log->print(MessageClass::Debug, "utils", 0, "f", 1, "d");
  unsigned int counts[4];
  // The counts come back as errors, warnings, infos, debugs: 1, 2, 0 and 1 here.
  log->logStats(counts[0], counts[1], counts[2], counts[3]);
  EXPECT_THAT(counts, ElementsAre(1u, 2u, 0u, 1u));
  log->resetLogStats();
  log->logStats(counts[0], counts[1], counts[2], counts[3]);
  EXPECT_THAT(counts, ElementsAre(0u, 0u, 0u, 0u));
}

TEST_F(LogTest, LineLogsPrintWithTheirRecordedSite) {
  Ref<Log> log = makeLog();
  log->setVerbosity(1);
  const int render = log->getCategory("render", 2, true);
  // A line log remembers the place in the source; category and level come with the call. print()
  // tells whether the line went out.
  Utils::LineLog debugSite(log.get(), 12, "site.cpp", MessageClass::Debug);
  EXPECT_TRUE(debugSite.print(render, 2, "n=%d", 1));
  // Level 3 is above the 2 of "render". The category is given by name here and by index above;
  // both reach the same one.
  EXPECT_FALSE(debugSite.print("render", 3, "too deep"));
  // This kind fixes the level as well, so its print() takes no level argument.
  Utils::LineLogLevel warningSite(log.get(), 40, "other.cpp", MessageClass::Warning, -2);
  EXPECT_TRUE(warningSite.print("world", "w=%s", "x"));
  EXPECT_THAT(lines(), ElementsAre("debug[2]|render|site.cpp:12|n=1", "warning|world|other.cpp:40|w=x"));
}

TEST_F(LogTest, InvalidCategoryIndexFailsAnAssertion) {
  Ref<Log> log = makeLog();
  // The statement runs in a child process, so the failed assertion leaves this log usable for the
  // next check. The log has no category 7.
  EXPECT_DEATH(log->print(MessageClass::Error, 7, -3, "f", 1, "x"), "i < size\\(\\)");
  EXPECT_DEATH(log->setLevel(7, 1), "i < size\\(\\)");
}

// The "JUtils.Log" keys.

TEST_F(LogTest, ListedCategoriesAreEnabledWithTheirLevels) {
  JIF_PutConfigNumber("JUtils.Log.Enabled", 1);
  JIF_PutConfigNumber("JUtils.Log.Level", 2);
  // Colons separate the entries and "#5" sets a level. A "#" with no number after it stays part of
  // the name, hence the lookup of "tail#" below.
  JIF_PutConfigString("JUtils.Log.Categories", "world:render#5:tail#");
  Ref<Log> log = makeLog();
  const int render = log->getCategory("render");
  const int world = log->getCategory("world");
  const int tail = log->getCategory("tail#");
  const int other = log->getCategory("other");
  // The three listed categories were made with the log and hold the indexes 0 to 2, so the first
  // new name gets 3.
  EXPECT_EQ(log->getCategory(3), std::string("other"));
  EXPECT_TRUE(log->enabled(render));
  EXPECT_EQ(log->level(render), 5);
  EXPECT_TRUE(log->enabled(world));
  // Listed without a level of its own, "world" takes the 2 of the Level key.
  EXPECT_EQ(log->level(world), 2);
  EXPECT_TRUE(log->enabled(tail));
  EXPECT_FALSE(log->enabled(other));
  // One above the level 5 of "render", so it is dropped, while the line at exactly 5 is printed.
  log->print(MessageClass::Debug, render, 6, "f", 1, "six");
  log->print(MessageClass::Debug, render, 5, "f", 1, "five");
  EXPECT_THAT(lines(), ElementsAre("debug[5]|render|five"));
}

TEST_F(LogTest, EnabledValueDecidesTheListedAndTheOtherCategories) {
  struct Case {
    bool set;
    int32_t value;
    bool listedEnabled;
    bool othersEnabled;
  };
  // A missing key acts like 1: listed categories on, others off. 2 turns on both, 0 and 3 turn off
  // both, and -1 acts like 1.
  const Case cases[] = {
      {false, 0, true, false}, {true, 0, false, false}, {true, 1, true, false},
      {true, 2, true, true},   {true, 3, false, false}, {true, -1, true, false},
  };
  JIF_PutConfigString("JUtils.Log.Categories", "world:render#5");
  for (const Case& c : cases) {
    if (c.set) {
      JIF_PutConfigNumber("JUtils.Log.Enabled", c.value);
    } else {
      JIF_DeleteConfigValue("JUtils.Log.Enabled");
    }
    // A new log per case, because a log made earlier would not show the changed key.
    Ref<Log> log = makeLog();
    EXPECT_EQ(log->enabled(log->getCategory("world")), c.listedEnabled) << c.value;
    EXPECT_EQ(log->enabled(log->getCategory("other")), c.othersEnabled) << c.value;
    // Without an index, enabled() answers for the categories that are not listed.
    EXPECT_EQ(log->enabled(), c.othersEnabled) << c.value;
  }
}

TEST_F(LogTest, VerbosityKeyShapesTheHead) {
  JIF_PutConfigNumber("JUtils.Log.Verbosity", 1);
  Ref<Log> log = makeLog();
  log->print(MessageClass::Error, "utils", -3, "file.cpp", 3, "x");
  EXPECT_THAT(lines(), ElementsAre("error|utils|file.cpp:3|x"));
}

TEST_F(LogTest, LoggerKeyChoosesTheLogger) {
  struct Case {
    const char* kind;
    const char* fileName;
    bool isDefault;
  };
  // An unknown kind, a kind in the wrong letter case and "file" without a file name all fall back
  // to the default logger.
  const Case cases[] = {
      {"stdout", nullptr, true}, {"file", nullptr, true},  {"Null", nullptr, true},
      {"null", nullptr, false},  {"windebug", nullptr, false}, {"file", "log.txt", false},
  };
  for (const Case& c : cases) {
    JIF_PutConfigString("JUtils.Log.Logger", c.kind);
    if (c.fileName) {
      JIF_PutConfigString("JUtils.Log.Filename", config_.file(c.fileName).c_str());
    } else {
      // Keeps a file name set by another case from turning "file" into a working choice.
      JIF_DeleteConfigValue("JUtils.Log.Filename");
    }
    Ref<Log> log = new Log;
    const Ref<Utils::Logger> chosen = log->logger(MessageClass::Info);
    EXPECT_EQ(chosen == Log::theDefaultLogger(), c.isDefault) << c.kind;
    // One logger object serves the classes; it is compared by identity, not by kind.
    EXPECT_EQ(log->logger(MessageClass::Debug), chosen) << c.kind;
    if (c.isDefault) continue;
    const std::string kind = c.kind;
    Utils::Logger* const logger = chosen.get();
    if (kind == "null") {
      EXPECT_NE(dynamic_cast<Utils::NullLogger*>(logger), nullptr);
    } else if (kind == "windebug") {
      EXPECT_NE(dynamic_cast<Utils::SystemLogger*>(logger), nullptr);
    } else {
      auto* const fileLogger = dynamic_cast<Utils::FileLogger*>(logger);
      ASSERT_NE(fileLogger, nullptr);
      // The file lies in the test's own folder, which exists, so opening it has to succeed.
      EXPECT_TRUE(fileLogger->valid());
    }
  }
}

TEST_F(LogTest, FileLoggerReplacesOrKeepsTheFile) {
  const std::string path = config_.file("log.txt");
  const std::string old = "an older and longer line of the last run\r\n";
  // Longer than the line printed in "replace" mode, so a file overwritten from its start without
  // being emptied would show a rest of it.
  writeFile(path, old);
  JIF_PutConfigString("JUtils.Log.Logger", "file");
  JIF_PutConfigString("JUtils.Log.Filename", path.c_str());

  {
    // The block ends the log, and with it the last reference to its file logger, before the file
    // is read. Without an open mode key the old text is kept and the line added after it.
    Ref<Log> log = new Log;
    log->print(MessageClass::Error, "utils", -3, "f", 1, "new");
  }
  EXPECT_EQ(readFile(path), old + "error|utils|new\r\n");

  JIF_PutConfigString("JUtils.Log.FileOpenMode", "replace");
  {
    Ref<Log> log = new Log;
    log->print(MessageClass::Error, "utils", -3, "f", 1, "fresh");
  }
  EXPECT_EQ(readFile(path), "error|utils|fresh\r\n");
}

TEST_F(LogTest, FileLoggerLinesEndInCrLfAfterAtMost478Characters) {
  const std::string path = config_.file("lines.txt");
  {
    Ref<Utils::FileLogger> logger = new Utils::FileLogger(path.c_str(), Utils::FileLogger::Replace);
    ASSERT_TRUE(logger->valid());
    Ref<Log> log = new Log;
    log->setLogger(logger);
    // The head "info|utils|" takes 11 of the 478 characters, which leaves 467 y's; with the line
    // end that makes 480.
    log->print(MessageClass::Info, "utils", -1, "f", 1, "%s", std::string(500, 'y').c_str());
    log->print(MessageClass::Info, "utils", -1, "f", 1, "short %d", 1);
  }
  EXPECT_EQ(readFile(path), "info|utils|" + std::string(478 - 11, 'y') + "\r\ninfo|utils|short 1\r\n");
}

TEST_F(LogTest, FileLoggerOnAFileThatCannotBeOpenedPrintsNothing) {
  Ref<Utils::FileLogger> logger =
      new Utils::FileLogger(config_.file("missing/folder/log.txt").c_str(), Utils::FileLogger::Keep);
  EXPECT_FALSE(logger->valid());
  Ref<Log> log = new Log;
  log->setLogger(logger);
  // There is no output to compare: the test passes if printing to the unopened file simply
  // returns.
  log->print(MessageClass::Error, "utils", -3, "f", 1, "lost");
}

TEST_F(LogTest, SystemLoggerWritesPrefixedLinesToStandardError) {
  StderrCapture capture;
  {
    Ref<Log> log = new Log;
    // The logger with a name reports its own start and end. The log holds the sole reference, so
    // the next setLogger() ends it, which puts "Finish" before the plain line.
    log->setLogger(new Utils::SystemLogger("app"));
    log->print(MessageClass::Warning, "utils", -2, "f", 1, "careful");
    // Without a name there is no prefix and no start or end line.
    log->setLogger(new Utils::SystemLogger);
    log->print(MessageClass::Warning, "utils", -2, "f", 1, "plain");
  }
  EXPECT_EQ(capture.text(), "app: Initialised\napp: warning|utils|careful\napp: Finish\nwarning|utils|plain\n");
}

TEST_F(LogTest, StdLoggerWritesLinesToStandardError) {
  StderrCapture capture;
  Ref<Log> log = new Log;
  log->setLogger(new Utils::StdLogger);
  log->print(MessageClass::Info, "utils", -1, "f", 1, "to error");
  EXPECT_EQ(capture.text(), "info|utils|to error\n");
}

// Outside the fixture because the message box is a plain function, which cannot carry a pointer to
// the test.
std::vector<std::string> shownBoxes;
void recordBox(const char* title, const char* text) { shownBoxes.push_back(std::string(title) + ":" + text); }

TEST_F(LogTest, DialogLoggerShowsTheLineInTheMessageBox) {
  shownBoxes.clear();
  // The function is shared by all dialog loggers, so the previous one is kept and put back.
  const Utils::DialogLogger::MessageBox previous = Utils::DialogLogger::setMessageBox(recordBox);
  Ref<Log> log = new Log;
  log->setLogger(new Utils::DialogLogger);
  log->print(MessageClass::Error, "utils", -3, "f", 1, "code %u", 5u);
  // Cut to 478 characters before the line end: the head's 12 and 466 z's.
  log->print(MessageClass::Error, "utils", -3, "f", 1, "%s", std::string(500, 'z').c_str());
  Utils::DialogLogger::setMessageBox(previous);
  EXPECT_THAT(shownBoxes,
              ElementsAre("Error:error|utils|code 5\n", "Error:error|utils|" + std::string(478 - 12, 'z') + "\n"));

  // With the first message box function back in place, the same logger writes to standard error.
  StderrCapture capture;
  log->print(MessageClass::Error, "utils", -3, "f", 1, "boxed");
  EXPECT_EQ(capture.text(), "error|utils|boxed\n");
}

// Notices are information; details are debug lines of "utils", shown only while that category is enabled.
TEST_F(LogTest, ReportsOfTheSystemInterfaceGoToTheLog) {
  Log* const log = Log::theLog();
  EXPECT_EQ(Log::theLog(), log);
  // This log outlives the test, so the loggers and the verbosity are kept here and restored before
  // the comparison.
  const Ref<Utils::Logger> previousInfo = log->logger(MessageClass::Info);
  const Ref<Utils::Logger> previousDebug = log->logger(MessageClass::Debug);
  const unsigned int verbosity = log->verbosity();
  log->setVerbosity(0);
  log->setLogger(MessageClass::Info, recorder_);
  log->setLogger(MessageClass::Debug, recorder_);
  // The argument holds a "%d" of its own, which has to arrive as text and not be expanded again.
  JIF_Report("%s was called on another thread", "f%d");
  // Dropped, as "utils" is not enabled yet; the same call after the next line is recorded.
  JIF_ReportDetail("Loaded library '%s'", "hidden.so");
  log->enableCategories("utils", true);
  JIF_ReportDetail("Loaded library '%s'", "lib%d.so");
  log->enableCategories("utils", false);
  log->setLogger(MessageClass::Info, previousInfo);
  log->setLogger(MessageClass::Debug, previousDebug);
  log->setVerbosity(verbosity);
  EXPECT_THAT(lines(),
              ElementsAre("info|utils|f%d was called on another thread", "debug[0]|utils|Loaded library 'lib%d.so'"));
}

// Five threads print through the default logger at once: every line reaches the standard error stream whole,
// under its own thread's category and in that thread's order, and every one is counted.
TEST_F(LogTest, LinesOfThreadsPrintingAtOnceStayWholeAndCounted) {
  constexpr int kThreads = 5;
  constexpr int kLines = 20000;
  Ref<Log> log = new Log;
  // The threads use log by reference, so they must be joined before it goes out of scope.
  const auto printLines = [&log](int thread) {
    const std::string category = "worker" + std::to_string(thread);
    for (int i = 0; i < kLines; ++i) {
      log->print(MessageClass::Error, category.c_str(), -3, "file.cpp", 1, "line %d of %d", i, thread);
    }
  };
  StderrCapture capture;
  std::vector<std::thread> threads;
  // Counts from 1 because the test's own thread is worker 0.
  for (int t = 1; t < kThreads; ++t) threads.emplace_back(printLines, t);
  printLines(0);
  for (std::thread& thread : threads) thread.join();
  // text() puts the old stream back, so it may be called only after the joins; lines printed later
  // would miss the file.
  std::istringstream text(capture.text());

  std::vector<int> next(kThreads, 0);
  int lineCount = 0;
  for (std::string line; std::getline(text, line); ++lineCount) {
    int thread = -1;
    int index = -1;
    int owner = -1;
    char end = 0;
    ASSERT_EQ(sscanf(line.c_str(), "error|worker%d|line %d of %d%c", &thread, &index, &owner, &end), 3) << line;
    // Checked before the thread number is used as an index into next.
    ASSERT_TRUE(thread >= 0 && thread < kThreads && owner == thread) << line;
    ASSERT_EQ(index, next[static_cast<size_t>(thread)]++) << line;
  }
  EXPECT_EQ(lineCount, kThreads * kLines);
  unsigned int errors = 0, warnings = 0, infos = 0, debugs = 0;
  log->logStats(errors, warnings, infos, debugs);
  EXPECT_EQ(errors, static_cast<unsigned int>(kThreads * kLines));
}

// Settings change on one thread while others print and make categories: nothing is lost or torn.
TEST_F(LogTest, CategoriesMadeAndSettingsChangedWhileOthersPrint) {
  constexpr int kThreads = 4;
  constexpr int kCategories = 300;
  Ref<Log> log = makeLog();
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is copied, as the loop changes it while the threads run.
    threads.emplace_back([&log, t] {
      for (int i = 0; i < kCategories; ++i) {
        const std::string name = "c" + std::to_string(i);
        // Info lines are not touched by the settings changed below, so all of them must arrive.
        log->print(MessageClass::Info, name.c_str(), -1, "f", 1, "%d", t);
        log->print(MessageClass::Debug, name.c_str(), 0, "f", 1, "hidden");
      }
    });
  }
  for (int i = 0; i < 200; ++i) {
    log->setLevel(i % 3);
    log->setLogger(MessageClass::Debug, Ref<Utils::Logger>());
  }
  for (std::thread& thread : threads) thread.join();
  // 4 threads times 300 names make 1200 lines. The recorder does not lock, so this also relies on
  // the log calling it from one thread at a time.
  EXPECT_EQ(lines().size(), static_cast<size_t>(kThreads * kCategories));
  for (int i = 0; i < kCategories; ++i) {
    // Each thread goes through the names in order, so whoever first asks for "c7" has already seen
    // "c0" to "c6" made. Index and number therefore agree however the threads interleave.
    EXPECT_EQ(log->getCategory(("c" + std::to_string(i)).c_str()), i) << "each name is made once";
  }
}

}  // namespace
