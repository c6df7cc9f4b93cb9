// The chunks under the process allocator.
#include "jutils/host_allocator.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "jutils/result.h"

namespace {

constexpr std::size_t kChunk = std::size_t{64} << 20;

TEST(HostAllocator, HandsOutWholeChunksOf64MiB) {
  Utils::HostAllocator host;
  EXPECT_EQ(host.size(nullptr), 0u);
  char* const first = static_cast<char*>(host.alloc(1));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % 4096, 0u);
  EXPECT_EQ(host.size(nullptr), kChunk);
  first[0] = 1;
  // Writing the first and the last byte shows that the whole chunk is usable, though one byte was
  // requested.
  first[kChunk - 1] = 2;
  char* const second = static_cast<char*>(host.alloc(kChunk + 1, 'x'));
  ASSERT_NE(second, nullptr);
  // size() answers for the latest allocation, whatever block is passed: kChunk + 1 bytes round up
  // to two chunks, while the first block has only one.
  EXPECT_EQ(host.size(first), 2 * kChunk);
  host.free(first);
  EXPECT_EQ(host.allocatedMemory(), 0u);
  EXPECT_EQ(host.internalFree(), 0u);
}

TEST(HostAllocator, OutOfMemoryRaisesAndGivesNull) {
  Utils::HostAllocator host;
  ASSERT_NE(host.alloc(10), nullptr);
  Utils::setErrorSuppressed(0x80000002);
  Utils::clearError();
  // 2^46 bytes are 64 TiB, more than can be had. The failure also sets the reported size to 0.
  EXPECT_EQ(host.alloc(std::size_t{1} << 46), nullptr);
  EXPECT_EQ(Utils::lastError(), 0x80000002u);
  EXPECT_EQ(host.size(nullptr), 0u);
  Utils::clearErrorSuppressed(0x80000002);
  Utils::clearError();
}

}  // namespace
