// Operating-system and cooperative events: reset modes, waits released by other threads or tasks, time-outs,
// and the lines their creation and destruction print.
#include "jutils/event.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "jsys/coop.h"
#include "trace_capture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::MatchesRegex;
using UtilsTest::TraceCapture;

constexpr double kLongWait = 30.0;   // only ever ends early, when the event is set
constexpr double kTimeOut = 0.05;

// For "Created event 7f3a" this gives "7f3a". A line without a space comes back whole, because
// npos + 1 wraps round to 0.
std::string lastWord(const std::string& line) { return line.substr(line.rfind(' ') + 1); }

TEST(EventTraceTest, WaitableEventLinesAtLevelZero) {
  TraceCapture capture(0, 1);
  Utils::Ref<Utils::WaitableEvent> event = new Utils::WaitableEvent(true, false);
  Utils::Ref<Utils::WaitableEvent> copy = event;
  // The copy still holds the event, so dropping the first reference must print nothing. The
  // destruction line comes only when the last reference goes.
  event = nullptr;
  EXPECT_EQ(capture.lines().size(), 1u);
  copy = nullptr;
  ASSERT_THAT(capture.lines(), ElementsAre(MatchesRegex("debug\\[0\\]\\|utils\\|utils/sdk/event:34\\|"
                                                        "Created event [0-9a-f]+"),
                                           MatchesRegex("debug\\[0\\]\\|utils\\|utils/sdk/event:39\\|"
                                                        "Destroying event [0-9a-f]+")));
  // Both lines must name the same event, and the handle must not be zero.
  EXPECT_EQ(lastWord(capture.lines()[0]), lastWord(capture.lines()[1]));
  EXPECT_NE(lastWord(capture.lines()[0]), "0");
}

// A cooperative event prints its id twice, at the front of the text and at its end. In a body such
// as "5 Created event 5" the first and last words must agree, and the creation and destruction
// lines must share the id.
TEST(EventTraceTest, CoopEventLinesShowTheEventId) {
  TraceCapture capture(0, 1);
  { Utils::CoopWaitableEvent event(false, true); }
  ASSERT_THAT(capture.lines(), ElementsAre(MatchesRegex("debug\\[0\\]\\|utils\\|utils/sdk/event:70\\|"
                                                        "[0-9a-f]+ Created event [0-9a-f]+"),
                                           MatchesRegex("debug\\[0\\]\\|utils\\|utils/sdk/event:75\\|"
                                                        "[0-9a-f]+ Destroying event [0-9a-f]+")));
  for (const std::string& line : capture.lines()) {
    const std::string body = line.substr(line.rfind('|') + 1);
    EXPECT_EQ(body.substr(0, body.find(' ')), lastWord(line)) << line;
  }
  EXPECT_EQ(lastWord(capture.lines()[0]), lastWord(capture.lines()[1]));
}

TEST(EventTraceTest, NoLinesBelowTheCategoryLevel) {
  // The lines are printed at level 0, so a capture at level -1 must stay empty for both kinds of
  // event.
  TraceCapture capture(-1);
  { Utils::WaitableEvent event(true, false); }
  { Utils::CoopWaitableEvent event(true, false); }
  EXPECT_TRUE(capture.lines().empty());
}

// Waits of no length on events made in each mode.
template <class Event>
void expectResetModes() {
  // A wait of 0.0 only polls. A manual event stays set after a successful wait, so both polls give
  // true. An automatic one is used up by the first, giving true and then false. An event that
  // starts unset fails both polls in either mode.
  struct Case {
    bool manualReset;
    bool initiallySet;
    bool firstWait;
    bool secondWait;
  };
  const Case cases[] = {{true, true, true, true},
                        {false, true, true, false},
                        {true, false, false, false},
                        {false, false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "manual " << c.manualReset << ", set " << c.initiallySet);
    Event event(c.manualReset, c.initiallySet);
    EXPECT_EQ(event.wait(0.0), c.firstWait);
    EXPECT_EQ(event.wait(0.0), c.secondWait);
    event.set();
    EXPECT_TRUE(event.wait(0.0));
    // The poll above has already used up an automatic event. It is set again so that the failed
    // poll after reset() is the work of reset() in both modes.
    event.set();
    event.reset();
    EXPECT_FALSE(event.wait(0.0));
  }
}

TEST(WaitableEventTest, ResetModes) { expectResetModes<Utils::WaitableEvent>(); }

TEST(WaitableEventTest, TimedWaitOnAnUnsetEventTimesOut) {
  Utils::WaitableEvent event(true, false);
  EXPECT_FALSE(event.wait(kTimeOut));
}

// Two automatic events make the threads take strict turns. Each wait uses up its signal, so the
// worker gets one pass per go.set(), and the main thread reads the count only after done is set.
// In round 2 it must therefore read exactly 3.
TEST(WaitableEventTest, AutomaticEventsHandOverBetweenThreads) {
  constexpr int kRounds = 5;
  Utils::WaitableEvent go(false, false);
  Utils::WaitableEvent done(false, false);
  std::atomic<int> passes{0};
  std::thread worker([&] {
    for (int round = 0; round < kRounds; ++round) {
      go.wait();
      ++passes;
      done.set();
    }
  });
  for (int round = 0; round < kRounds; ++round) {
    go.set();
    ASSERT_TRUE(done.wait(kLongWait));
    EXPECT_EQ(passes.load(), round + 1);
  }
  worker.join();
}

TEST(WaitableEventTest, ManualEventReleasesEveryWaiter) {
  Utils::WaitableEvent open(true, false);
  std::atomic<int> released{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 3; ++i) {
    waiters.emplace_back([&] {
      open.wait();
      ++released;
    });
  }
  // It does not matter whether a thread reaches its wait before or after this call. The event
  // stays set, so late waiters pass too, and the last poll shows that three waits have not reset
  // it.
  open.set();
  for (std::thread& waiter : waiters) waiter.join();
  EXPECT_EQ(released.load(), 3);
  EXPECT_TRUE(open.wait(0.0));
}

class CoopWaitableEventTest : public ::testing::Test {
 protected:
  // Has to come before any task is created or cooperative event is waited for in the test.
  void SetUp() override { JIF_HostTasksCoop(nullptr); }

  static int run(void* body) {
    (*static_cast<std::function<void()>*>(body))();
    return 0;
  }
  // The task receives a pointer to the caller's std::function, which therefore must not go out of
  // scope before the task has been waited for.
  static int spawn(std::function<void()>& body) {
    int id = -1;
    EXPECT_EQ(JIF_CreateTaskCoop(&run, &body, &id), 0);
    return id;
  }
};

TEST_F(CoopWaitableEventTest, ResetModes) { expectResetModes<Utils::CoopWaitableEvent>(); }

TEST_F(CoopWaitableEventTest, TimedWaitOnAnUnsetEventTimesOut) {
  Utils::CoopWaitableEvent event(true, false);
  EXPECT_FALSE(event.wait(kTimeOut));
}

TEST_F(CoopWaitableEventTest, WaitingTasksLetOthersRunUntilSet) {
  Utils::CoopWaitableEvent untimed(false, false);
  Utils::CoopWaitableEvent timed(false, false);
  std::string trace;
  bool timedResult = false;
  std::function<void()> first = [&] {
    trace += "1w ";
    untimed.wait();
    trace += "1p ";
  };
  std::function<void()> second = [&] {
    trace += "2w ";
    timedResult = timed.wait(kLongWait);
    trace += "2p ";
  };
  // Creating a task does not run it yet. The yield below runs both until they block, the one
  // created last first, so the trace starts with "2w 1w " and not the other way round.
  const int firstTask = spawn(first);
  const int secondTask = spawn(second);
  JIF_YieldCoop();
  trace += "set1 ";
  untimed.set();
  // Waiting for the first task lets it finish, which adds "1p ". The second task stays blocked
  // meanwhile, since its own event is still unset.
  EXPECT_EQ(JIF_WaitTaskCoop(firstTask), 0);
  trace += "set2 ";
  timed.set();
  EXPECT_EQ(JIF_WaitTaskCoop(secondTask), 0);
  EXPECT_EQ(trace, "2w 1w set1 1p set2 2p ");
  // The timed wait ended because the event was set. A wait that ran out would have returned false.
  EXPECT_TRUE(timedResult);
}

}  // namespace
