// The block pools: a released block of a size class is the next one served, sizes of one class share a
// pool and those of another do not, blocks above the largest class and blocks the heap served go back to
// the heap, and threads making and releasing blocks at once get blocks of their own.
#include "jkwheels/block_pools.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <set>
#include <thread>
#include <vector>

namespace {

TEST(BlockPoolsTest, AReleasedBlockIsServedAgainForAnySizeOfItsClass) {
  void* const block = JtBlockPools::allocate(40);
  std::memset(block, 0xA5, 40);
  JtBlockPools::release(block, 40);
  void* const again = JtBlockPools::allocate(33);
  EXPECT_EQ(again, block);
  void* const otherClass = JtBlockPools::allocate(56);
  EXPECT_NE(otherClass, block);
  JtBlockPools::release(again, 33);
  JtBlockPools::release(otherClass, 56);
}

TEST(BlockPoolsTest, BlocksOfAClassAreAlignedAndApart) {
  std::vector<char*> blocks;
  for (int i = 0; i < 100; ++i) blocks.push_back(static_cast<char*>(JtBlockPools::allocate(48)));
  std::set<char*> distinct(blocks.begin(), blocks.end());
  EXPECT_EQ(distinct.size(), blocks.size());
  for (char* block : blocks) {
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 16, 0u);
    std::memset(block, 0x5A, 48);
  }
  for (char* block : blocks) JtBlockPools::release(block, 48);
}

// Sizes above the largest class, a null block, and a block of the heap released under a pooled size (a
// text the store loaded) pass through the heap, which the sanitizers check.
TEST(BlockPoolsTest, HeapBlocksGoBackToTheHeap) {
  void* const large = JtBlockPools::allocate(513);
  std::memset(large, 1, 513);
  JtBlockPools::release(large, 513);
  JtBlockPools::release(nullptr, 16);
  void* const heap = ::operator new(24);
  JtBlockPools::release(heap, 24);
  void* const pooled = JtBlockPools::allocate(24);
  EXPECT_NE(pooled, nullptr);
  JtBlockPools::release(pooled, 24);
}

TEST(BlockPoolsTest, ThreadsGetBlocksOfTheirOwn) {
  constexpr int kThreads = 4;
  constexpr int kBlocks = 2000;
  std::vector<std::vector<uint32_t*>> kept(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &kept] {
      for (int i = 0; i < kBlocks; ++i) {
        uint32_t* const block = static_cast<uint32_t*>(JtBlockPools::allocate(64));
        for (int word = 0; word < 16; ++word) block[word] = static_cast<uint32_t>(t * kBlocks + i);
        if (i % 2 == 0) {
          kept[t].push_back(block);
        } else {
          JtBlockPools::release(block, 64);
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::set<uint32_t*> distinct;
  for (int t = 0; t < kThreads; ++t) {
    for (std::size_t i = 0; i < kept[t].size(); ++i) {
      const uint32_t expected = static_cast<uint32_t>(t * kBlocks + 2 * i);
      for (int word = 0; word < 16; ++word) ASSERT_EQ(kept[t][i][word], expected);
      distinct.insert(kept[t][i]);
    }
  }
  EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kThreads * kBlocks / 2));
  for (const std::vector<uint32_t*>& blocks : kept) {
    for (uint32_t* block : blocks) JtBlockPools::release(block, 64);
  }
}

}  // namespace
