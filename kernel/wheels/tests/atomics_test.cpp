// Atomic operations: the first call fills the table for the processor count, and both implementations give
// the same results; the bus-locked forms keep counts exact across threads, the plain ones across threads that
// share one processor.
#include "jkwheels/atomics.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <thread>
#include <vector>

#include "jkwheels/atomics_test_hooks.h"

namespace {

class AtomicsTest : public ::testing::TestWithParam<int> {
 protected:
  // Choosing a count must also leave the table unfilled, which the first test checks before its
  // first operation.
  void SetUp() override { atomic_chooseForProcessors(GetParam()); }
  void TearDown() override { atomic_chooseForProcessors(-1); }
};

TEST_P(AtomicsTest, FirstCallFillsTheTableForTheProcessorCount) {
  EXPECT_FALSE(atomic_tableFilled());
  volatile uint32_t word = 41;
  EXPECT_EQ(atomic_add_int(&word, 1), 42);
  EXPECT_EQ(word, 42u);
  EXPECT_TRUE(atomic_tableFilled());
  // The locked forms are expected from two processors on; counts of 0 and 1 get the plain ones.
  EXPECT_EQ(atomic_tableLocked(), GetParam() >= 2);
}

TEST_P(AtomicsTest, WordOperationsGiveTheirResults) {
  volatile uint32_t word = 0x0F;
  EXPECT_EQ(atomic_set_int(&word, 0x30), 0x30);
  EXPECT_EQ(word, 0x3Fu);
  // The result is the complement of the mask, not the new word, which goes from 0x3F to 0x33.
  EXPECT_EQ(atomic_clear_int(&word, 0x0C), ~0x0C);
  EXPECT_EQ(word, 0x33u);
  // 0x33 - 0x34 wraps to 0xFFFFFFFF, returned as -1; adding 2 then wraps to 1.
  EXPECT_EQ(atomic_subtract_int(&word, 0x34), -1);
  EXPECT_EQ(word, 0xFFFFFFFFu);
  EXPECT_EQ(atomic_add_int(&word, 2), 1);
  EXPECT_EQ(word, 1u);
}

TEST_P(AtomicsTest, TestAndSetReturnsThePreviousBitOfTheBitString) {
  volatile uint32_t bits[2] = {0, 0};
  char volatile* const string = reinterpret_cast<char volatile*>(bits);
  EXPECT_EQ(atomic_testandset(string, 0), 0);
  EXPECT_EQ(atomic_testandset(string, 0), 1);
  EXPECT_EQ(bits[0], 1u);
  // Bit 37 is 32 + 5, so it lands in bit 5 of the second word and leaves the first word alone.
  EXPECT_EQ(atomic_testandset(string, 37), 0);
  EXPECT_EQ(atomic_testandset(string, 37), 1);
  EXPECT_EQ(bits[1], 1u << 5);
  EXPECT_EQ(bits[0], 1u);
}

// The values lie on both sides of the change at two processors.
INSTANTIATE_TEST_SUITE_P(ProcessorCounts, AtomicsTest, ::testing::Values(0, 1, 2, 8));

TEST(AtomicsLockedTest, AddAndSubtractStayExactAcrossThreads) {
  atomic_chooseForProcessors(4);
  volatile uint32_t word = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&word] {
      for (int i = 0; i < 20000; ++i) {
        atomic_add_int(&word, 3);
        atomic_subtract_int(&word, 1);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  // Each round adds 3 and takes 1, a net 2, so the exact total is 160000; a lost update would
  // change it.
  EXPECT_EQ(word, 4u * 20000u * 2u);
  atomic_chooseForProcessors(-1);
}

// The forms for one processor stay whole when the threads sharing that processor preempt each other.
TEST(AtomicsPlainTest, ThreadsSharingOneProcessorLoseNoChange) {
  constexpr uint32_t kRounds = 500000;
  atomic_chooseForProcessors(1);
  volatile uint32_t word = 0;
  volatile uint32_t lockWord = 0;
  uint32_t guarded = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      // Every thread is bound to processor 0, so they can interrupt one another but not run at the
      // same time, which is the condition the plain forms are tested under.
      cpu_set_t first;
      CPU_ZERO(&first);
      CPU_SET(0, &first);
      pthread_setaffinity_np(pthread_self(), sizeof first, &first);
      for (uint32_t i = 0; i < kRounds; ++i) {
        atomic_add_int(&word, 3);
        atomic_subtract_int(&word, 1);
        while (atomic_testandset(reinterpret_cast<char volatile*>(&lockWord), 0) == 1) std::this_thread::yield();
        // An ordinary increment protected only by the bit in lockWord: if two threads held the bit
        // at once, a lost step could leave the total below 2000000.
        guarded = guarded + 1;
        // The release order publishes the increment before another thread can see the bit clear.
        __atomic_store_n(&lockWord, 0u, __ATOMIC_RELEASE);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  // Confirms that the counts below came from the plain forms.
  EXPECT_FALSE(atomic_tableLocked());
  EXPECT_EQ(word, 4u * kRounds * 2u);
  EXPECT_EQ(guarded, 4u * kRounds);
  atomic_chooseForProcessors(-1);
}

}  // namespace
