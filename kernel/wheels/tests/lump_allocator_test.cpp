// The lump allocator: slot sizes, carving from the newest lump, reuse of freed slots last freed first, frees of
// foreign blocks, lumps too small for a slot; and Allocable's binding to an allocator.
#include "jkwheels/lump_allocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "jkwheels/allocable.h"

namespace {

struct SlotCase {
  unsigned int objectSize;
  unsigned int alignment;
  uint32_t slotSize;
};

class LumpSlotTest : public ::testing::TestWithParam<SlotCase> {};

TEST_P(LumpSlotTest, SlotsAreTheAlignedObjectSizeAndLieThatFarApart) {
  const SlotCase& c = GetParam();
  LumpAllocator allocator(c.objectSize, 4096, 4096, c.alignment);
  EXPECT_EQ(allocator.slotSize(), c.slotSize);
  char* const first = static_cast<char*>(allocator.allocObj());
  char* const second = static_cast<char*>(allocator.allocObj());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(second - first, static_cast<std::ptrdiff_t>(c.slotSize));
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(first) % c.alignment, 0u);
}

// The size is rounded up to a multiple of the alignment, 20 by 8 giving 24 and 3 by 128 giving
// 128, and is at least 4, as 1 by 1 shows.
INSTANTIATE_TEST_SUITE_P(Sizes, LumpSlotTest,
                         ::testing::Values(SlotCase{40, 4, 40}, SlotCase{2, 4, 4}, SlotCase{64, 64, 64},
                                           SlotCase{1, 1, 4}, SlotCase{20, 8, 24}, SlotCase{3, 128, 128}));

TEST(LumpAllocatorTest, FirstAllocationMakesTheFirstLump) {
  LumpAllocator allocator(40, 1000, 5000, 4);
  // No lump is made before the first request; then the whole 1000 bytes count, not just the 40
  // handed out.
  EXPECT_EQ(allocator.allocatedMemory(), 0u);
  EXPECT_NE(allocator.alloc(40), nullptr);
  EXPECT_EQ(allocator.allocatedMemory(), 1000u);
  EXPECT_EQ(allocator.size(nullptr), 0u);
  EXPECT_EQ(allocator.alloc(40u, char(0)), nullptr);
}

TEST(LumpAllocatorTest, FreedSlotsComeBackLastFreedFirst) {
  LumpAllocator allocator(40, 1000, 1000, 4);
  void* const a = allocator.allocObj();
  void* const b = allocator.allocObj();
  void* const c = allocator.allocObj();
  // internalFree counts slots that were given back, not the uncut room in the lump, so it is 0
  // here.
  EXPECT_EQ(allocator.internalFree(), 0u);
  allocator.free(a);
  allocator.free(c);
  EXPECT_EQ(allocator.internalFree(), 80u);
  EXPECT_EQ(allocator.allocObj(), c);
  EXPECT_EQ(allocator.allocObj(), a);
  void* const d = allocator.allocObj();
  EXPECT_NE(d, a);
  EXPECT_NE(d, b);
  EXPECT_NE(d, c);
  EXPECT_EQ(allocator.internalFree(), 0u);
}

TEST(LumpAllocatorTest, ManyFreesAreAllKept) {
  LumpAllocator allocator(8, 4096, 4096, 8);
  void* slots[300];
  for (void*& slot : slots) slot = allocator.allocObj();
  for (void* slot : slots) allocator.free(slot);
  EXPECT_EQ(allocator.internalFree(), 300u * 8u);
  EXPECT_EQ(allocator.allocObj(), slots[299]);
}

// Slots of a pointer or more are chained through themselves, smaller ones listed apart: both give every slot
// back once, last freed first.
TEST(LumpAllocatorTest, EverySlotFreedComesBackOnceLastFreedFirst) {
  // An object of 2 bytes takes a slot of 4 at this alignment, yet internalFree adds up object
  // sizes: 200 of them give 400.
  for (const unsigned int objectSize : {2u, 8u, 100u}) {
    LumpAllocator allocator(objectSize, 512, 512, 4);
    std::vector<void*> slots(200);
    for (void*& slot : slots) slot = allocator.allocObj();
    for (std::size_t i = 0; i < slots.size(); i += 2) allocator.free(slots[i]);
    for (std::size_t i = 1; i < slots.size(); i += 2) allocator.free(slots[i]);
    EXPECT_EQ(allocator.internalFree(), 200u * objectSize);
    // Odd slots were freed last, so they return first, from 199 down to 1, then the even ones from
    // 198 to 0. The index is unsigned: stepping below 0 wraps to a huge value, which ends the
    // loop.
    for (std::size_t i = slots.size() - 1; i < slots.size(); i -= 2) EXPECT_EQ(allocator.allocObj(), slots[i]);
    for (std::size_t i = slots.size() - 2; i < slots.size(); i -= 2) EXPECT_EQ(allocator.allocObj(), slots[i]);
    EXPECT_EQ(allocator.internalFree(), 0u);
  }
}

TEST(LumpAllocatorTest, FreeOfAForeignBlockChangesNothing) {
  LumpAllocator allocator(16, 1024, 1024, 8);
  LumpAllocator other(16, 1024, 1024, 8);
  void* const mine = allocator.allocObj();
  void* const foreign = other.allocObj();
  int onTheStack = 0;
  // An address outside this allocator's lumps must be ignored; if it joined the free slots, a
  // later allocObj would hand out memory that belongs to something else.
  allocator.free(foreign);
  allocator.free(&onTheStack);
  allocator.free(nullptr);
  EXPECT_EQ(allocator.internalFree(), 0u);
  void* const next = allocator.allocObj();
  EXPECT_NE(next, foreign);
  EXPECT_NE(next, mine);
}

TEST(LumpAllocatorTest, FreesFindTheirLumpAmongManyWhoseAddressesInterleaveWithAnotherAllocators) {
  // Header plus exactly four slots of 16, so 400 objects need 100 lumps. Taking turns with the
  // other allocator makes the two create their lumps alternately.
  const unsigned int lumpSize = sizeof(LumpHeader) + 4 * 16;
  LumpAllocator allocator(16, lumpSize, lumpSize, 16);
  LumpAllocator other(16, lumpSize, lumpSize, 16);
  std::vector<void*> mine;
  std::vector<void*> foreign;
  for (int i = 0; i < 400; ++i) {
    mine.push_back(allocator.allocObj());
    foreign.push_back(other.allocObj());
  }
  ASSERT_EQ(allocator.allocatedMemory(), 100u * lumpSize);
  for (void* object : foreign) allocator.free(object);
  EXPECT_EQ(allocator.internalFree(), 0u);
  // Freeing in reverse order makes the oldest slot the last freed, so the slots come back in the
  // order they were first handed out.
  for (auto it = mine.rbegin(); it != mine.rend(); ++it) allocator.free(*it);
  EXPECT_EQ(allocator.internalFree(), 400u * 16u);
  for (void* object : mine) EXPECT_EQ(allocator.allocObj(), object);
}

TEST(LumpAllocatorTest, FullNewestLumpMakesALaterLumpEvenWhenAnOlderHasRoom) {
  const unsigned int header = sizeof(LumpHeader);
  // Room for two slots and half of a third.
  LumpAllocator allocator(16, header + 40, header + 64, 8);
  char* const first = static_cast<char*>(allocator.allocObj());
  allocator.allocObj();
  EXPECT_EQ(allocator.allocatedMemory(), header + 40);
  // The first lump has 8 bytes left after two slots, too few for 16, so a second lump of the later
  // size is made and the next slots are cut from it.
  char* const third = static_cast<char*>(allocator.allocObj());
  EXPECT_EQ(allocator.allocatedMemory(), header + 40 + header + 64);
  EXPECT_FALSE(third > first && third < first + 40);
  char* const fourth = static_cast<char*>(allocator.allocObj());
  EXPECT_EQ(fourth - third, 16);
}

TEST(LumpAllocatorTest, LumpsTooSmallForASlotServeNothingAndDoNotPileUp) {
  const unsigned int header = sizeof(LumpHeader);
  LumpAllocator allocator(64, header + 8, header + 8, 8);
  EXPECT_EQ(allocator.allocObj(), nullptr);
  EXPECT_EQ(allocator.allocObj(), nullptr);
  // The lump has 8 bytes for a slot of 64. The second request fails as well, without adding
  // another lump to the total.
  EXPECT_EQ(allocator.allocatedMemory(), header + 8);

  // Two bytes cannot even hold the header, so no lump is counted at all.
  LumpAllocator tiny(4, 2, 2, 4);
  EXPECT_EQ(tiny.allocObj(), nullptr);
  EXPECT_EQ(tiny.allocatedMemory(), 0u);
}

TEST(AllocableTest, AllocatesThroughTheBoundAllocatorOrTheGlobalOne) {
  LumpAllocator lumps(32, 1024, 1024, 8);
  Allocable bound(lumps);
  EXPECT_EQ(bound.allocator(), &lumps);
  void* const object = bound.alloc(32);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(lumps.allocatedMemory(), 1024u);
  bound.free(object);
  EXPECT_EQ(lumps.internalFree(), 32u);

  Allocable global;
  EXPECT_EQ(global.allocator(), nullptr);
  void* const block = global.alloc(100);
  ASSERT_NE(block, nullptr);
  // Must be given back before the rebinding below, so that the block returns to the allocator it
  // came from.
  global.free(block);
  global.allocator(lumps);
  // A request smaller than the slot still gets a whole one, here the slot freed above.
  EXPECT_EQ(global.alloc(8), object);
}

}  // namespace
