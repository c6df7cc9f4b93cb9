// Mutexes, critical sections and the scope holder: the trace lines each operation prints by level, with their
// source lines and the thread task id, and the order of entering and leaving.
#include "jutils/lock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "jsys/task.h"
#include "trace_capture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using UtilsTest::TraceCapture;

// Empty text is no number. The cast is needed because isdigit is undefined for negative char
// values.
bool isNumber(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// The lines with a trailing handle written as <h>.
std::vector<std::string> withHandlesNamed(const std::vector<std::string>& lines) {
  std::vector<std::string> named;
  for (const std::string& line : lines) {
    // Only a last word made of digits alone is replaced. A line that ends in "line:40" has the
    // last word "line:40" and passes unchanged, so the holder's own lines keep their line numbers
    // in the comparisons.
    const size_t space = line.rfind(' ');
    const bool hasHandle = space != std::string::npos && isNumber(line.substr(space + 1));
    named.push_back(hasHandle ? line.substr(0, space + 1) + "<h>" : line);
  }
  return named;
}

// Every line ends in the same non-zero handle.
void expectOneHandle(const std::vector<std::string>& lines) {
  // Stops this helper on an empty list, where front() would be undefined.
  ASSERT_FALSE(lines.empty());
  const std::string handle = lines.front().substr(lines.front().rfind(' ') + 1);
  EXPECT_TRUE(isNumber(handle) && handle != "0") << lines.front();
  for (const std::string& line : lines) EXPECT_EQ(line.substr(line.rfind(' ') + 1), handle) << line;
}

// Holds a factory and not a lock, because creating a lock prints a line of its own and each test
// chooses whether its capture sees it.
struct LockKind {
  const char* name;
  std::function<std::unique_ptr<Utils::Lock>()> make;
};

const LockKind kLockKinds[] = {
    {"mutex", [] { return std::unique_ptr<Utils::Lock>(new Utils::Mutex); }},
    {"critical section", [] { return std::unique_ptr<Utils::Lock>(new Utils::CriticalSection); }},
};

TEST(LockTraceTest, EachLevelShowsTheLinesUpToIt) {
  struct Step {
    int level;
    const char* verb;
  };
  // Each step is listed with the lowest level that shows it, in the order it happens. Levels 0 and
  // 1 expect no lines, 2 and 3 expect Created, Waiting for and Destroying, and 4 and 5 expect all
  // five.
  const Step steps[] = {{2, "Created"}, {2, "Waiting for"}, {4, "Got"}, {4, "Exiting"}, {2, "Destroying"}};
  for (const LockKind& kind : kLockKinds) {
    for (int level = 0; level <= 5; ++level) {
      SCOPED_TRACE(std::string(kind.name) + " at level " + std::to_string(level));
      TraceCapture capture(level);
      {
        // Lives in an inner scope, so that its destruction is already in the capture when the
        // lines are compared.
        std::unique_ptr<Utils::Lock> lock = kind.make();
        lock->enter();
        lock->exit();
      }
      std::vector<std::string> expected;
      for (const Step& step : steps) {
        if (step.level > level) continue;
        expected.push_back("debug[" + std::to_string(step.level) + "]|utils|0 " + step.verb + " " + kind.name +
                           " <h>");
      }
      EXPECT_THAT(withHandlesNamed(capture.lines()), ElementsAreArray(expected));
      // Levels 0 and 1 print nothing, and the handle check fails on an empty list.
      if (!expected.empty()) expectOneHandle(capture.lines());
    }
  }
}

// The second capture argument adds the source position to each line. These positions are part of
// the expected text, so they must be updated when the lock source moves its trace lines. The file
// and line given to the Locker appear in the message instead. The Locker is declared after the
// section and so is destroyed first, which puts Freeing and Exiting before Destroying.
TEST(LockTraceTest, LinesNameTheLockerSourceAndLine) {
  TraceCapture capture(4, 1);
  {
    Utils::Mutex mutex;
    mutex.enter();
    mutex.exit();
  }
  {
    Utils::CriticalSection section;
    Utils::Locker locker(section, "world/loader.cpp", 212);
  }
  EXPECT_THAT(withHandlesNamed(capture.lines()),
              ElementsAre("debug[2]|utils|utils/sdk/locker:34|0 Created mutex <h>",
                          "debug[2]|utils|utils/sdk/locker:47|0 Waiting for mutex <h>",
                          "debug[4]|utils|utils/sdk/locker:49|0 Got mutex <h>",
                          "debug[4]|utils|utils/sdk/locker:55|0 Exiting mutex <h>",
                          "debug[2]|utils|utils/sdk/locker:39|0 Destroying mutex <h>",
                          "debug[2]|utils|utils/sdk/locker:63|0 Created critical section <h>",
                          "debug[3]|utils|utils/sdk/locker:95|0 Taking lock at file:'world/loader.cpp', line:212",
                          "debug[2]|utils|utils/sdk/locker:77|0 Waiting for critical section <h>",
                          "debug[4]|utils|utils/sdk/locker:80|0 Got critical section <h>",
                          "debug[3]|utils|utils/sdk/locker:102|0 Freeing lock taken at file:'world/loader.cpp', "
                          "line:212",
                          "debug[4]|utils|utils/sdk/locker:87|0 Exiting critical section <h>",
                          "debug[2]|utils|utils/sdk/locker:69|0 Destroying critical section <h>"));
}

TEST(LockerTest, HoldsTheLockForItsScope) {
  for (const LockKind& kind : kLockKinds) {
    SCOPED_TRACE(kind.name);
    // Made before the capture, so its Created line is not recorded. Level 3 also leaves out Got
    // and Exiting, which are level 4.
    std::unique_ptr<Utils::Lock> lock = kind.make();
    TraceCapture capture(3);
    {
      Utils::Locker locker(*lock, "kb/scope.cpp", 40);
      EXPECT_THAT(withHandlesNamed(capture.lines()),
                  ElementsAre("debug[3]|utils|0 Taking lock at file:'kb/scope.cpp', line:40",
                              std::string("debug[2]|utils|0 Waiting for ") + kind.name + " <h>"));
      // Empties the capture while the lock is held, so that the next comparison sees only what the
      // end of the scope prints.
      capture.clear();
    }
    EXPECT_THAT(capture.lines(),
                ElementsAre("debug[3]|utils|0 Freeing lock taken at file:'kb/scope.cpp', line:40"));
    capture.clear();
    // Free again: a mutex is not re-entrant, so a lock still held here would never be entered.
    lock->enter();
    lock->exit();
    EXPECT_THAT(withHandlesNamed(capture.lines()),
                ElementsAre(std::string("debug[2]|utils|0 Waiting for ") + kind.name + " <h>"));
  }
}

TEST(LockTraceTest, LinesOfAThreadTaskCarryItsId) {
  TraceCapture capture(2);
  JIF_TaskId task = 0;
  ASSERT_EQ(JIF_CreateTask(
                [](void*) {
                  Utils::Mutex mutex;
                  return 0;
                },
                nullptr, &task, -1, 0),
            0);
  // The wait also makes sure that the task has printed both lines before they are read. Success is
  // non-zero here, while JIF_CreateTask reports it as 0.
  ASSERT_NE(JIF_WaitTask(task), 0);
  const std::string id = std::to_string(static_cast<int>(task));
  // Threads that are not such tasks print 0, so an id of 0 would prove nothing.
  EXPECT_NE(id, "0");
  EXPECT_THAT(withHandlesNamed(capture.lines()),
              ElementsAre("debug[2]|utils|" + id + " Created mutex <h>",
                          "debug[2]|utils|" + id + " Destroying mutex <h>"));
}

// Turning the trace on to look at threads must not harm them: every line is kept whole and the counter the
// mutex guards comes out right.
TEST(LockTraceTest, ThreadsTracedAtTheDeepestLevelKeepTheirCounter) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 20000;
  TraceCapture capture(5);
  Utils::Mutex mutex;
  // Drops the Created line, leaving exactly three lines per round to count.
  capture.clear();
  int counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) {
        mutex.enter();
        // A plain int on purpose: only the mutex keeps the additions of the four threads from
        // being lost.
        ++counter;
        mutex.exit();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(counter, kThreads * kRounds);
  const std::vector<std::string>& lines = capture.lines();
  // Three lines for each of 4 times 20000 rounds make 240000. The order is not checked, because
  // the threads' lines may interleave. Each line only has to be one of the three whole texts,
  // which a torn or mixed line would not be.
  ASSERT_EQ(lines.size(), 3u * kThreads * kRounds) << "waiting, got and exiting for every round";
  for (const std::string& line : withHandlesNamed(lines)) {
    ASSERT_TRUE(line == "debug[2]|utils|0 Waiting for mutex <h>" || line == "debug[4]|utils|0 Got mutex <h>" ||
                line == "debug[4]|utils|0 Exiting mutex <h>")
        << line;
  }
}

}  // namespace
