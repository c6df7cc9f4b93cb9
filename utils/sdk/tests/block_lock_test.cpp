// Block locks: the light lock's re-entrancy per cooperative task, its refusal of unlocks from tasks that do not
// own it, its holder, the check that it is free when destroyed, and the re-entrant heavy lock.
#include "jutils/block_lock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

#include "jsys/coop.h"
#include "jutils/event.h"
#include "trace_capture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using UtilsTest::TraceCapture;

// Each test first calls JIF_HostTasksCoop, so that the test body and the tasks it spawns can take
// turns. Control passes between them where one yields, waits for a task or event, or blocks in
// lock(). The tests rely on this: each side appends words to one trace string without guarding it,
// and the order of the words is the result.
class LightBLockTest : public ::testing::Test {
 protected:
  void SetUp() override { JIF_HostTasksCoop(nullptr); }

  static int run(void* body) {
    (*static_cast<std::function<void()>*>(body))();
    return 0;
  }
  // Hands over the address of the body and not a copy, so the std::function must live until the
  // task has ended. The tests keep it in a local and wait for the task before they return.
  static int spawn(std::function<void()>& body) {
    int id = -1;
    EXPECT_EQ(JIF_CreateTaskCoop(&run, &body, &id), 0);
    return id;
  }
};

TEST_F(LightBLockTest, OwnerUnlocksAsOftenAsItLockedBeforeAnotherTaskGetsIt) {
  TraceCapture capture(0);
  Utils::JtLightBLock lock("store");
  std::string trace;
  std::function<void()> other = [&] {
    trace += "wait ";
    lock.lock();
    trace += "got ";
    lock.lock();
    lock.unlock();
    lock.unlock();
    trace += "free ";
  };
  lock.lock();
  lock.lock();
  const int task = spawn(other);
  JIF_YieldCoop();
  // Only the second unlock frees the lock, because it was locked twice. The yield after the first
  // one gives the other task a chance to run, so "got " between the two "unlock " words would mean
  // that the count was ignored.
  trace += "unlock ";
  lock.unlock();
  JIF_YieldCoop();
  trace += "unlock ";
  lock.unlock();
  EXPECT_EQ(JIF_WaitTaskCoop(task), 0);
  EXPECT_EQ(trace, "wait unlock unlock got free ");
  EXPECT_THAT(capture.lines(), IsEmpty());
}

TEST_F(LightBLockTest, UnlockFromATaskThatDoesNotOwnItIsLoggedAndRefused) {
  // Declared before the capture, so that the lines its creation and destruction print at level 0
  // stay out of the counts below.
  Utils::CoopWaitableEvent release(false, false);
  TraceCapture capture(0, 1);
  Utils::JtLightBLock lock("store");
  std::string trace;
  std::function<void()> owner = [&] {
    lock.lock();
    trace += "owned ";
    release.wait();
    lock.unlock();
    trace += "released ";
  };
  std::function<void()> taker = [&] {
    trace += "wait ";
    lock.lock();
    trace += "got ";
    lock.unlock();
  };
  const int ownerTask = spawn(owner);
  JIF_YieldCoop();
  // The test body is not the owner here. That the unlock changed nothing shows later: the taker
  // still has to wait until the owner's own unlock, hence "released " before "got ".
  lock.unlock();
  EXPECT_THAT(capture.lines(), ElementsAre("debug[0]|utils|utils/sdk/block:163|BLock violation: store"));
  const int takerTask = spawn(taker);
  JIF_YieldCoop();
  trace += "set ";
  release.set();
  EXPECT_EQ(JIF_WaitTaskCoop(ownerTask), 0);
  EXPECT_EQ(JIF_WaitTaskCoop(takerTask), 0);
  EXPECT_EQ(trace, "owned wait set released got ");
  EXPECT_EQ(capture.lines().size(), 1u);
}

TEST_F(LightBLockTest, UnlockOfAFreeLockIsLoggedAndLeavesItUsable) {
  TraceCapture capture(0);
  Utils::JtLightBLock lock("kb");
  lock.unlock();
  EXPECT_THAT(capture.lines(), ElementsAre("debug[0]|utils|BLock violation: kb"));
  lock.lock();
  lock.unlock();
  EXPECT_EQ(capture.lines().size(), 1u);
  EXPECT_STREQ(lock.name(), "kb");
}

TEST_F(LightBLockTest, HolderUnlocksOnceEarlyOrAtTheEnd) {
  TraceCapture capture(0);
  Utils::JtLightBLock lock("world");
  {
    // After the early unlock the destructor must not unlock again, since a second unlock would log
    // a violation and break the check for no lines at the end.
    Utils::JtLightBLocker holder(lock);
    holder.unlock();
  }
  std::string trace;
  std::function<void()> taker = [&] {
    trace += "wait ";
    lock.lock();
    trace += "got ";
    lock.unlock();
  };
  int task = -1;
  {
    Utils::JtLightBLocker holder(lock);
    task = spawn(taker);
    JIF_YieldCoop();
    trace += "held ";
  }
  EXPECT_EQ(JIF_WaitTaskCoop(task), 0);
  EXPECT_EQ(trace, "wait held got ");
  EXPECT_THAT(capture.lines(), IsEmpty());
}

// EXPECT_DEATH runs the block in a child process, where the lock goes out of scope while still
// owned. The expected text is a regular expression, hence the escaped parentheses.
TEST_F(LightBLockTest, DestroyingAnOwnedLockIsAnAssertionFailure) {
  EXPECT_DEATH(
      {
        Utils::JtLightBLock lock("store");
        lock.lock();
      },
      "owner_ == \\(unsigned long\\)-1, file utils/sdk/block, line 144");
}

TEST(HeavyBLockTest, ReentrantInItsThreadAndFreeAfterAsManyUnlocks) {
  Utils::JtHeavyBLock lock("render");
  lock.lock();
  lock.lock();
  lock.unlock();
  lock.unlock();
  bool taken = false;
  std::thread other([&] {
    lock.lock();
    taken = true;
    lock.unlock();
  });
  other.join();
  EXPECT_TRUE(taken);
}

}  // namespace
