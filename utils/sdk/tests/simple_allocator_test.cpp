// The allocator over the run-time library's heap.
#include "jutils/simple_allocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using Utils::SimpleAllocator;

// Follows the pointer stored in the 8 bytes just before the block and returns the first 32-bit
// word found there. Copying with memcpy avoids assuming anything about alignment or type at either
// address.
uint32_t firstWordOfHeapBlock(const void* block) {
  const char* heap;
  std::memcpy(&heap, static_cast<const char*>(block) - 8, sizeof heap);
  uint32_t word;
  std::memcpy(&word, heap, sizeof word);
  return word;
}

TEST(SimpleAllocator, BlocksAreAlignedAndRecordTheirSizeAndColour) {
  SimpleAllocator allocator;
  std::vector<void*> blocks;
  for (std::size_t request : {0, 1, 55, 56, 57, 200, 5000}) {
    void* const block = allocator.alloc(request, 300);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 64, 0u);
    // Rounds request + 72 up to a multiple of 128. Requests 55 and 56 give 128 and 57 gives 256,
    // so the list tests both sides of a step.
    const std::size_t heapBytes = (request + 72 + 127) / 128 * 128;
    EXPECT_GE(allocator.size(block), request + 4);
    EXPECT_LE(allocator.size(block), heapBytes - 16);
    // The size sits in the low bits and the colour in the top byte. Only the low 8 bits of the
    // colour survive: 300 - 256 = 44.
    EXPECT_EQ(firstWordOfHeapBlock(block), allocator.size(block) | 44u << 24);
    EXPECT_EQ(allocator.color(block), 44);
    std::memset(block, 0x5a, request);
    blocks.push_back(block);
  }
  std::size_t total = 0;
  for (void* block : blocks) total += allocator.size(block);
  EXPECT_EQ(allocator.allocatedMemory(), total);
  EXPECT_EQ(allocator.allocatedColorMemory(44), total);
  for (void* block : blocks) allocator.free(block);
  EXPECT_EQ(allocator.allocatedMemory(), 0u);
  EXPECT_EQ(allocator.allocatedColorMemory(44), 0u);
}

TEST(SimpleAllocator, OneDefaultColourForTheWholeAllocator) {
  SimpleAllocator allocator;
  int previous = -1;
  EXPECT_EQ(allocator.setDefaultColor(200, &previous), 0u);
  EXPECT_EQ(previous, 0);
  // The new default shows in the colour of the next block, while defaultColor() still answers 0.
  EXPECT_EQ(allocator.defaultColor(), 0);
  void* const block = allocator.alloc(10);
  EXPECT_EQ(allocator.color(block), 200);
  EXPECT_EQ(allocator.allocatedColorMemory(200), allocator.size(block));
  EXPECT_EQ(allocator.allocatedColorMemory(256), 0u);
  EXPECT_EQ(allocator.allocatedColorMemory(-1), 0u);
  allocator.free(block);
}

TEST(SimpleAllocator, SetColorMovesTheTotals) {
  SimpleAllocator allocator;
  void* const block = allocator.alloc(100, 3);
  const std::size_t bytes = allocator.size(block);
  EXPECT_EQ(allocator.setColor(nullptr, 4), 0x80000000u);
  EXPECT_EQ(allocator.setColor(block, 9), 0u);
  EXPECT_EQ(allocator.color(block), 9);
  // Recolouring must leave the size bits of the shared word alone, or the bytes moved between the
  // two totals would not match.
  EXPECT_EQ(allocator.size(block), bytes);
  EXPECT_EQ(allocator.allocatedColorMemory(3), 0u);
  EXPECT_EQ(allocator.allocatedColorMemory(9), bytes);
  allocator.free(block);
  EXPECT_EQ(allocator.allocatedColorMemory(9), 0u);
}

TEST(SimpleAllocator, LimitsAndUnknowns) {
  SimpleAllocator allocator;
  EXPECT_EQ(allocator.alloc(SimpleAllocator::kMaxRequest + 1), nullptr);
  // Any overhead added to the largest size_t wraps to a small number, so this request must be
  // refused rather than rounded.
  EXPECT_EQ(allocator.alloc(~std::size_t{0}), nullptr);
  void* const largest = allocator.alloc(SimpleAllocator::kMaxRequest, 255);
  ASSERT_NE(largest, nullptr);
  // With colour 255 the top byte is full, so this also shows that the largest size does not run
  // into the colour bits.
  EXPECT_GE(allocator.size(largest), SimpleAllocator::kMaxRequest);
  EXPECT_EQ(allocator.color(largest), 255);
  allocator.free(largest);
  allocator.free(nullptr);
  EXPECT_EQ(allocator.size(nullptr), 0u);
  EXPECT_TRUE(allocator.valid(nullptr));
  EXPECT_EQ(allocator.internalFree(), static_cast<std::size_t>(-1));
  EXPECT_EQ(allocator.freeColorMemory(0), static_cast<std::size_t>(-1));
}

}  // namespace
