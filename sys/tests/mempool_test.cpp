// The memory pool: rounding, the running total and the order of the blocks.
#include "jsys/mempool.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>

namespace {

// 64 MiB, the step to which JIF_MemAllocMin rounds.
constexpr size_t kMinimumGranularity = 0x4000000;

class MemPool : public ::testing::Test {
 protected:
  // The pool is shared by the tests in a process and its total carries over, so they compare
  // differences and never absolute totals.
  void SetUp() override { pageSize = JIF_MemInit(); }

  // Allocates `size`, checks the total grew by `expected` and the block is writable throughout.
  char* allocExpecting(size_t size, size_t expected) {
    // The total is 32 bits wide. Unsigned subtraction still gives the right growth when it wraps
    // between the two readings.
    const uint32_t before = JIF_MemTotal();
    char* block = static_cast<char*>(JIF_MemAlloc(size));
    EXPECT_EQ(JIF_MemTotal() - before, static_cast<uint32_t>(expected));
    EXPECT_NE(block, nullptr);
    if (block) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % pageSize, 0u);
      // Fills the rounded size, not just the requested one, so the tail of the last page must be
      // usable too.
      memset(block, 0x5a, expected);
    }
    return block;
  }

  size_t pageSize = 0;
};

TEST_F(MemPool, InitKeepsTheSystemPageSize) {
  EXPECT_EQ(pageSize, static_cast<size_t>(sysconf(_SC_PAGESIZE)));
  EXPECT_EQ(JIF_MemInit(), pageSize);
}

TEST_F(MemPool, AllocRoundsUpToWholePagesInAdjacentAscendingBlocks) {
  const struct {
    size_t size;
    // With pages of 4096 bytes, 1 and 4096 take one page, 4097 takes two and 12287 takes three.
    size_t pages;
  } cases[] = {{1, 1}, {pageSize, 1}, {pageSize + 1, 2}, {3 * pageSize - 1, 3}};
  char* previous = nullptr;
  size_t previousSize = 0;
  for (const auto& row : cases) {
    SCOPED_TRACE(row.size);
    char* block = allocExpecting(row.size, row.pages * pageSize);
    if (previous) {
      // Each block begins where the rounded end of the one before it lies, so nothing else may
      // allocate between the rows.
      EXPECT_EQ(block, previous + previousSize);
    }
    previous = block;
    previousSize = row.pages * pageSize;
  }
}

TEST_F(MemPool, ZeroBytesCommitNothing) {
  char* before = allocExpecting(1, pageSize);
  const uint32_t total = JIF_MemTotal();
  EXPECT_EQ(JIF_MemAlloc(0), nullptr);
  EXPECT_EQ(JIF_MemTotal(), total);
  // The next block directly follows the first, so the empty request used up no addresses.
  EXPECT_EQ(allocExpecting(1, pageSize), before + pageSize);
}

TEST_F(MemPool, BlockBeyondTheAddressSpaceFailsButCounts) {
  char* before = allocExpecting(1, pageSize);
  // One byte over 17 GiB, so that rounding adds a whole page. The braces make the shift 64 bits
  // wide where size_t is; as an int it would overflow.
  const size_t tooLarge = (size_t{17} << 30) + 1;
  const uint32_t total = JIF_MemTotal();
  EXPECT_EQ(JIF_MemAlloc(tooLarge), nullptr);
  // The failed request is counted at its rounded size, cut to 32 bits. With 4096-byte pages, 17
  // GiB + 4096 leaves 1 GiB + 4096, or 1073745920.
  EXPECT_EQ(JIF_MemTotal() - total, static_cast<uint32_t>(tooLarge - 1 + pageSize));
  // Although it was counted, the failed request did not move the place of the next block.
  EXPECT_EQ(allocExpecting(1, pageSize), before + pageSize);
}

TEST_F(MemPool, AllocMinRoundsUpTo64MiB) {
  const struct {
    size_t size;
    size_t rounded;
  } cases[] = {{1, kMinimumGranularity}, {kMinimumGranularity, kMinimumGranularity},
               {kMinimumGranularity + 1, 2 * kMinimumGranularity}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.size);
    // A copy, because the call writes the rounded size back through the pointer.
    size_t size = row.size;
    const uint32_t before = JIF_MemTotal();
    char* block = static_cast<char*>(JIF_MemAllocMin(&size));
    EXPECT_EQ(size, row.rounded);
    EXPECT_EQ(JIF_MemTotal() - before, static_cast<uint32_t>(row.rounded));
    ASSERT_NE(block, nullptr);
    // Touching the first and last byte checks both ends without filling up to 128 MiB.
    block[0] = 1;
    block[row.rounded - 1] = 1;
  }
}

}  // namespace
