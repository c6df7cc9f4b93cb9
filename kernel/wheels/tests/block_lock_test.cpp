// The kernel's light block lock: recursive per cooperative task, free only at the unlock that matches the first
// lock, with other tasks waiting until then; its holder unlocks once.
#include "jkwheels/block_lock.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "coop_tasks.h"

namespace {

using LightBLockTest = JKwheelsTest::CoopTest;

TEST_F(LightBLockTest, FreesOnlyAtTheLastUnlockWhileAnotherTaskWaits) {
  JtLightBLock lock("store");
  std::string trace;
  std::function<void()> other = [&] {
    trace += "wait ";
    JtLightBLocker held(lock);
    trace += "got ";
  };
  for (int i = 0; i < 3; ++i) lock.lock();
  EXPECT_EQ(lock.count(), 3);
  const int task = spawn(other);
  JIF_YieldCoop();
  for (int i = 0; i < 2; ++i) {
    lock.unlock();
    JIF_YieldCoop();
    EXPECT_EQ(lock.owner(), JIF_CurrentTaskIdCoop());
  }
  trace += "unlock ";
  lock.unlock();
  EXPECT_EQ(lock.owner(), -1);
  EXPECT_EQ(JIF_WaitTaskCoop(task), 0);
  EXPECT_EQ(trace, "wait unlock got ");
  EXPECT_EQ(lock.owner(), -1);
  EXPECT_EQ(lock.count(), 0);
}

TEST_F(LightBLockTest, LockerReleasedEarlyDoesNotUnlockAgain) {
  JtLightBLock lock("store");
  lock.lock();
  {
    JtLightBLocker held(lock);
    EXPECT_EQ(lock.count(), 2);
    held.unlock();
  }
  EXPECT_EQ(lock.count(), 1);
  lock.unlock();
  EXPECT_EQ(lock.owner(), -1);
  EXPECT_STREQ(lock.name(), "store");
}

}  // namespace
