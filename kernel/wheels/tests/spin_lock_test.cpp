// Spin locks between cooperative tasks and threads: the plain lock yields while it waits; the reader-writer
// lock lets its writer lock again and read, makes other tasks' readers wait for the last write unlock whatever
// task writes, and makes writers wait for readers.
#include "jkwheels/spin_lock.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

#include "coop_tasks.h"
#include "jkwheels/spin_read_write.h"

namespace {

using SpinLockTest = JKwheelsTest::CoopTest;

TEST_F(SpinLockTest, WaiterYieldsToOtherTasksUntilTheLockIsFree) {
  JtSpinLock lock;
  std::string trace;
  std::function<void()> other = [&] {
    trace += "wait ";
    JtSpinLocker held(lock);
    trace += "got ";
  };
  lock.lock();
  const int task = spawn(other);
  JIF_YieldCoop();
  JIF_YieldCoop();
  trace += "unlock ";
  lock.unlock();
  EXPECT_EQ(JIF_WaitTaskCoop(task), 0);
  EXPECT_EQ(trace, "wait unlock got ");
}

TEST_F(SpinLockTest, LockerUnlocksOnceWhetherReleasedEarlyOrAtTheEnd) {
  JtSpinLock lock;
  {
    JtSpinLocker held(lock);
    held.unlock();
    lock.lock();
    lock.unlock();
    held.lock();
  }
  JtSpinLocker again(lock);
  again.unlock();
}

using SpinReadWriteTest = JKwheelsTest::CoopTest;

TEST_F(SpinReadWriteTest, MainTaskWriterLocksAgainAndReadsWhileOtherReadersWait) {
  JtSpinReadWrite lock;
  std::string trace;
  std::function<void()> reader = [&] {
    trace += "wait ";
    JtSpinReadLocker held(lock);
    trace += "read ";
  };
  lock.writeLock();
  const int task = spawn(reader);
  JIF_YieldCoop();
  lock.writeLock();
  lock.readLock();
  lock.readUnlock();
  trace += "unlock ";
  lock.writeUnlock();
  JIF_YieldCoop();
  JIF_YieldCoop();
  trace += "unlock ";
  lock.writeUnlock();
  EXPECT_EQ(JIF_WaitTaskCoop(task), 0);
  EXPECT_EQ(trace, "wait unlock unlock read ");
}

TEST_F(SpinReadWriteTest, TaskWriterMakesTheMainTasksReaderWait) {
  JtSpinReadWrite lock;
  std::string trace;
  bool mayRelease = false;
  std::function<void()> writer = [&] {
    JtSpinWriteLocker outer(lock);
    JtSpinWriteLocker inner(lock);
    trace += "written ";
    while (!mayRelease) JIF_YieldCoop();
    trace += "release ";
  };
  const int task = spawn(writer);
  JIF_YieldCoop();
  mayRelease = true;
  lock.readLock();
  trace += "read ";
  lock.readUnlock();
  finish(task);
  EXPECT_EQ(trace, "written release read ");
}

TEST_F(SpinReadWriteTest, WriterWaitsForTheReadersToLeave) {
  JtSpinReadWrite lock;
  std::string trace;
  std::function<void()> reader = [&] {
    lock.readLock();
    trace += "read ";
    JIF_YieldCoop();
    JIF_YieldCoop();
    trace += "leave ";
    lock.readUnlock();
  };
  const int task = spawn(reader);
  JIF_YieldCoop();
  lock.writeLock();
  trace += "write ";
  lock.writeUnlock();
  finish(task);
  EXPECT_EQ(trace, "read leave write ");
}

}  // namespace

// Tasks of the host thread and other threads sharing one lock: the thread's waits give up the processor, the
// tasks' waits run the other tasks, and no increment is lost.
TEST_F(SpinLockTest, TasksAndAThreadShareOneLock) {
  constexpr int kRounds = 200000;
  JtSpinLock lock;
  int counter = 0;
  std::function<void()> body = [&] {
    for (int i = 0; i < kRounds; ++i) {
      JtSpinLocker held(lock);
      ++counter;
    }
  };
  std::thread thread(body);
  const int first = spawn(body);
  const int second = spawn(body);
  finish(first);
  finish(second);
  thread.join();
  EXPECT_EQ(counter, 3 * kRounds);
}

TEST_F(SpinReadWriteTest, WritersOnTwoThreadsExcludeEachOther) {
  constexpr int kRounds = 100000;
  JtSpinReadWrite lock;
  int counter = 0;
  const auto write = [&] {
    for (int i = 0; i < kRounds; ++i) {
      JtSpinWriteLocker held(lock);
      counter = counter + 1;
    }
  };
  std::thread one(write);
  std::thread two(write);
  one.join();
  two.join();
  EXPECT_EQ(counter, 2 * kRounds);
}
