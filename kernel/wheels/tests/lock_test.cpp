// Counted objects and shared mutex handles: the counts, the sharing of one body by copies of a Lock and its
// release at the last drop, and the lock without body.
#include "jkwheels/lock.h"

#include <gtest/gtest.h>

#include <thread>

#include "jkwheels/countable.h"
#include "jkwheels/system_info.h"

namespace {

// The counts start at 0 and are unsigned, so decRef on a fresh object wraps to 0xFFFFFFFF; there
// is no stop at 0.
TEST(CountableTest, CountsWithoutFloor) {
  Countable plain;
  EXPECT_EQ(plain.decRef(), 0xFFFFFFFFu);
  plain.init();
  plain.incRef();
  plain.incRef();
  EXPECT_EQ(plain.decRef(), 1u);
  Countable copy;
  copy = plain;
  EXPECT_EQ(copy.refCount(), 1u);

  JtMTCountable shared;
  EXPECT_EQ(shared.decRef(), 0xFFFFFFFFu);
  shared.refCount(0);
  shared.incRef();
  EXPECT_EQ(shared.refCount(), 1u);
  EXPECT_EQ(shared.decRef(), 0u);
}

TEST(LockTest, CopiesShareOneBodyUntilTheLastDrop) {
  Lock original("volumes");
  ASSERT_TRUE(original.valid());
  LockRep* const body = original.operator->();
  EXPECT_EQ(body->refCount(), 1u);
  EXPECT_STREQ(original->name(), "volumes");
  {
    Lock first(original);
    Lock second;
    second = first;
    second = second;
    EXPECT_EQ(second.operator->(), body);
    // original, first and second hold the body, and assigning second to itself leaves the count at
    // 3. Leaving the block drops two of them.
    EXPECT_EQ(body->refCount(), 3u);
  }
  EXPECT_EQ(body->refCount(), 1u);
  original.purge();
  EXPECT_FALSE(original.valid());
}

TEST(LockTest, AssignmentReleasesTheOldBody) {
  Lock first("first");
  Lock second("second");
  LockRep* const body = second.operator->();
  // keeper holds the first body, so that body is still there to be read after first lets go of it
  // and its count falls from 2 to 1.
  Lock keeper(first);
  first = second;
  EXPECT_EQ(body->refCount(), 2u);
  EXPECT_EQ(keeper->refCount(), 1u);
}

TEST(LockTest, LockWithoutBodyAlwaysSucceeds) {
  Lock empty;
  EXPECT_FALSE(empty.valid());
  EXPECT_TRUE(empty.lock());
  EXPECT_TRUE(empty.unlock());
  Locker held(empty);
}

TEST(LockTest, LockerKilledLetsAnotherThreadLock) {
  Lock shared("jobs");
  Locker held(shared);
  // Must come before the thread starts: kill gives the mutex up early, and without it the thread
  // would wait on held and join would not return.
  held.kill();
  bool locked = false;
  std::thread other([&] {
    Locker inner(shared);
    locked = true;
  });
  other.join();
  EXPECT_TRUE(locked);
}

TEST(SystemInfoTest, KnowsTheProcessors) {
  JtSystemInfo info;
  EXPECT_GE(info.processorCount(), 1u);
}

}  // namespace
