// Tests of the result codes: texts and their fallbacks, registrations, raising with its log line, the
// suppressed codes, the listeners and the last error of each cooperative task; and of Problem.
#include "jutils/result.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "jsys/coop.h"
#include "jutils/log.h"
#include "jutils/problem.h"
#include "log_support.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using Utils::Log;
using Utils::MessageClass;
using Utils::Ref;
using UtilsTest::RecordingLogger;

TEST(ResultTextTest, RegisteredTextsAndFallbacks) {
  struct Case {
    unsigned int code;
    const char* text;
  };
  // Codes without a registered text fall back to a prefix and the code as eight hex digits, with
  // the top bit choosing the prefix: 0x80070005 has it set and gives "Failure #0x80070005", while
  // 0x00000002 does not and gives "Success #0x00000002".
  const Case cases[] = {
      {0x00000000, "Success"},         {0x00000001, "False"},
      {0x80000000, "Generic failure"}, {0x80000002, "Out of memory"},
      {0x80040004, "File is corrupt"}, {0x80070005, "Failure #0x80070005"},
      {0x00000002, "Success #0x00000002"},
  };
  for (const Case& c : cases) EXPECT_STREQ(Utils::resultToString(c.code), c.text) << c.code;
}

TEST(ResultTextTest, ARegistrationLastsAsLongAsItsObject) {
  const unsigned int code = 0x8004ABC1;
  {
    const Utils::ResultString first(code, "First text");
    EXPECT_STREQ(Utils::resultToString(code), "First text");
    {
      // While a code has a text, a second registration does not replace it, and the end of the
      // second object must not take the first one's text away.
      const Utils::ResultString second(code, "Second text");
      EXPECT_STREQ(Utils::resultToString(code), "First text");
    }
    EXPECT_STREQ(Utils::resultToString(code), "First text");
  }
  // With the registering object gone the code is back to the fallback, whose hex digits are lower
  // case.
  EXPECT_STREQ(Utils::resultToString(code), "Failure #0x8004abc1");
}

// Keeps the codes in the order they arrive. The vector has no lock, so the test with threads
// relies on raises calling a listener one at a time.
class CountingListener : public Utils::ResultListener {
 public:
  void errorRaised(unsigned int code) override { codes.push_back(code); }
  std::vector<unsigned int> codes;
};

// Stores the code first, then takes itself off the list from inside the callback, while the raise
// is still under way.
class LeavingListener : public CountingListener {
 public:
  void errorRaised(unsigned int code) override {
    CountingListener::errorRaised(code);
    Utils::removeResultListener(this);
  }
};

// Raises against the log's error class on a recorder, and leaves the error state as it found it.
class RaiseTest : public ::testing::Test {
 protected:
  // The old logger and verbosity are read before they are replaced, so that TearDown can put them
  // back. Clearing the error last makes each test start from a last error of 0.
  void SetUp() override {
    previous_ = Log::theLog()->logger(MessageClass::Error);
    verbosity_ = Log::theLog()->verbosity();
    Log::theLog()->setVerbosity(0);
    Log::theLog()->setLogger(MessageClass::Error, recorder_);
    Utils::addResultListener(&listener_);
    Utils::clearError();
  }
  void TearDown() override {
    // The list was given the address of a fixture member, so it has to be removed before the
    // fixture is destroyed.
    Utils::removeResultListener(&listener_);
    Log::theLog()->setLogger(MessageClass::Error, previous_);
    Log::theLog()->setVerbosity(verbosity_);
    Utils::clearError();
  }

  const std::vector<std::string>& lines() const { return recorder_->lines; }

  UtilsTest::ConfigScope config_;
  Ref<RecordingLogger> recorder_ = new RecordingLogger;
  Ref<Utils::Logger> previous_;
  unsigned int verbosity_ = 0;
  CountingListener listener_;
};

TEST_F(RaiseTest, RaisingRecordsLogsAndTells) {
  EXPECT_EQ(Utils::lastError(), 0u);
  EXPECT_EQ(Utils::raiseError(0x80000002), 0x80000002u);
  EXPECT_EQ(Utils::lastError(), 0x80000002u);
  EXPECT_THAT(lines(), ElementsAre("error|utils|Raising error: Out of memory"));
  EXPECT_THAT(listener_.codes, ElementsAre(0x80000002u));
  Utils::clearError();
  EXPECT_EQ(Utils::lastError(), 0u);
}

// Suppressions are counted: two sets and one clear leave one in force, so the first raise changes
// only the last error. The second clear brings the count to zero, and the same code is then logged
// and told again.
TEST_F(RaiseTest, SuppressedCodesAreRecordedOnly) {
  Utils::setErrorSuppressed(0x80040001);
  Utils::setErrorSuppressed(0x80040001);
  Utils::clearErrorSuppressed(0x80040001);
  EXPECT_EQ(Utils::raiseError(0x80040001), 0x80040001u);
  EXPECT_EQ(Utils::lastError(), 0x80040001u);
  EXPECT_THAT(lines(), IsEmpty());
  EXPECT_THAT(listener_.codes, IsEmpty());

  Utils::raiseError(0x80040002);
  EXPECT_THAT(listener_.codes, ElementsAre(0x80040002u));

  Utils::clearErrorSuppressed(0x80040001);
  Utils::raiseError(0x80040001);
  EXPECT_THAT(lines(), ElementsAre("error|utils|Raising error: File read error",
                                   "error|utils|Raising error: File not found"));
  EXPECT_THAT(listener_.codes, ElementsAre(0x80040002u, 0x80040001u));
}

TEST_F(RaiseTest, ARecordedErrorIsTheLastErrorAndNothingElse) {
  EXPECT_EQ(Utils::recordError(0x80040002), 0x80040002u);
  EXPECT_EQ(Utils::lastError(), 0x80040002u);
  EXPECT_THAT(lines(), IsEmpty());
  EXPECT_THAT(listener_.codes, IsEmpty());
}

TEST_F(RaiseTest, AListenerMayRemoveItselfWhileTold) {
  LeavingListener leaving;
  CountingListener after;
  // The leaving listener is added between two others, so its removal during the first raise would
  // show if it made the loop skip its neighbour. It needs no removal at the end, having already
  // left.
  Utils::addResultListener(&leaving);
  Utils::addResultListener(&after);
  Utils::raiseError(0x80000003);
  Utils::raiseError(0x80000004);
  Utils::removeResultListener(&after);
  EXPECT_THAT(listener_.codes, ElementsAre(0x80000003u, 0x80000004u));
  EXPECT_THAT(leaving.codes, ElementsAre(0x80000003u));
  EXPECT_THAT(after.codes, ElementsAre(0x80000003u, 0x80000004u));
}

// Each task raises its code, lets the other task raise, then reads its own last error.
struct TaskErrors {
  unsigned int raised;
  // Starts as 1 in the test, so a 0 found later was really read by the task.
  unsigned int atStart;
  unsigned int afterOther;
  bool done;
};

int raiseAndYield(void* argument) {
  TaskErrors* const errors = static_cast<TaskErrors*>(argument);
  errors->atStart = Utils::lastError();
  Utils::raiseError(errors->raised);
  JIF_YieldCoop();
  JIF_YieldCoop();
  errors->afterOther = Utils::lastError();
  errors->done = true;
  return 0;
}

TEST_F(RaiseTest, EachCooperativeTaskKeepsItsOwnLastError) {
  // Raised before the tasks exist: they must still start at 0, and this code must still be the
  // caller's last error after both have ended.
  Utils::raiseError(0x80000001);
  TaskErrors first{0x80040003, 1, 0, false};
  TaskErrors second{0x80040004, 1, 0, false};
  int firstId = 0;
  int secondId = 0;
  ASSERT_EQ(JIF_CreateTaskCoop(raiseAndYield, &first, &firstId), 0);
  ASSERT_EQ(JIF_CreateTaskCoop(raiseAndYield, &second, &secondId), 0);
  ASSERT_EQ(JIF_WaitTaskCoop(firstId), 0);
  // The second task may have ended while the first was waited for; then it cannot be waited for.
  if (!second.done) {
    ASSERT_EQ(JIF_WaitTaskCoop(secondId), 0);
  }
  ASSERT_TRUE(second.done);
  EXPECT_EQ(first.atStart, 0u);
  EXPECT_EQ(second.atStart, 0u);
  EXPECT_EQ(first.afterOther, 0x80040003u);
  EXPECT_EQ(second.afterOther, 0x80040004u);
  EXPECT_EQ(Utils::lastError(), 0x80000001u);
  // The test does not depend on which task raises first, so the order is left open.
  EXPECT_THAT(listener_.codes, UnorderedElementsAre(0x80000001u, 0x80040003u, 0x80040004u));
}

// Threads raise while the main thread adds and removes a listener: every raise is logged and told to the
// listeners there at the time, and each thread keeps its own last error.
TEST_F(RaiseTest, ThreadsRaiseWhileListenersComeAndGo) {
  constexpr int kThreads = 4;
  constexpr int kRaises = 5000;
  // Sized before the threads start and never resized; each thread writes only its own element, so
  // no lock is needed.
  std::vector<unsigned int> lastSeen(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &lastSeen] {
      const unsigned int code = 0x80070000u + static_cast<unsigned int>(t);
      for (int i = 0; i < kRaises; ++i) Utils::raiseError(code);
      lastSeen[static_cast<size_t>(t)] = Utils::lastError();
    });
  }
  for (int i = 0; i < 2000; ++i) {
    // Destroyed at the end of each round, so removal must not return while another thread is still
    // calling this listener. Its own codes depend on timing and are not checked.
    CountingListener passing;
    Utils::addResultListener(&passing);
    Utils::removeResultListener(&passing);
  }
  // The counts may be read only after the joins. Four threads with 5000 raises each make 20000
  // codes and as many log lines.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(listener_.codes.size(), static_cast<size_t>(kThreads * kRaises));
  EXPECT_EQ(lines().size(), static_cast<size_t>(kThreads * kRaises));
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(lastSeen[static_cast<size_t>(t)], 0x80070000u + t);
  EXPECT_EQ(Utils::lastError(), 0u);
}

TEST(ProblemTest, MessageIsFormattedAndKeptWithin511Characters) {
  const Utils::Problem problem("bad %s at %d", "value", 12);
  EXPECT_STREQ(problem.msg(), "bad value at 12");
  const Utils::Problem copy(problem);
  EXPECT_STREQ(copy.msg(), "bad value at 12");
  // The copy holds its own text instead of pointing into the source.
  EXPECT_NE(copy.msg(), problem.msg());

  // Of the 600 characters the first 511 are kept and 89 are cut. The text is copied out inside the
  // handler, because the caught object does not outlive it.
  const std::string longText(600, 'p');
  std::string caughtText;
  try {
    throw Utils::Problem("%s", longText.c_str());
  } catch (const Utils::Problem& caught) {
    caughtText = caught.msg();
  }
  EXPECT_EQ(caughtText, longText.substr(0, 511));
}

}  // namespace
