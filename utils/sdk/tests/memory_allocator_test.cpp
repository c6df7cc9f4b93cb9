// The arena allocator, used directly over a parent of the test's own in every build.
#include "jutils/memory_allocator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "allocator_support.h"
#include "jutils/host_allocator.h"

namespace {

using Utils::MemoryAllocator;
using UtilsTest::RegionSource;

// Runs the arena allocator over parents whose chunks the test controls, and judges it from two
// sides: its public answers and the raw block heads in memory. The helpers decode the word before
// a block, and walk() lists the blocks of the whole arena for comparison with the totals. The
// first tests fix exact sizes, merges and placements; the later ones run random traffic with fixed
// seeds against a simple model or a full check of the free tree. An arena needs init() before its
// first request, and its parent has to outlive it.
constexpr std::size_t kMiB = std::size_t{1} << 20;

// The head is the four bytes just before the address the user gets. It is copied out with memcpy,
// which avoids reading it through a pointer of another type.
uint32_t headWord(const void* block) {
  uint32_t word;
  std::memcpy(&word, static_cast<const char*>(block) - 4, sizeof word);
  return word;
}
// The size covers the whole block with its 8 bytes of overhead. It is a multiple of 16, so the low
// four bits of the word are free for other uses.
std::size_t blockBytes(const void* block) { return headWord(block) & 0x3fffff0; }
// The low three bits tell the state: 1 is busy, 5 is waiting on the list of a small class, 0 is
// free.
bool isBusy(const void* block) { return (headWord(block) & 7) == 1; }

struct WalkedBlock {
  void* block;
  std::size_t bytes;
  bool busy;
};

// A snapshot: sizes and states are those of the moment of the walk, and a later call on the arena
// does not update them.
std::vector<WalkedBlock> walk(MemoryAllocator& arena) {
  std::vector<WalkedBlock> blocks;
  for (void* block = arena.firstBlock(); block; block = arena.nextBlock(block)) {
    blocks.push_back({block, blockBytes(block), isBusy(block)});
  }
  return blocks;
}

// The bytes of every colour add up to the totals.
void expectColourSums(MemoryAllocator& arena) {
  std::size_t allocated = 0;
  std::size_t free = 0;
  // A block moved between colours or states without its bytes being moved too makes one of the two
  // sums differ from its total.
  for (int color = 0; color < MemoryAllocator::kColors; ++color) {
    allocated += arena.allocatedColorMemory(color);
    free += arena.freeColorMemory(color);
  }
  EXPECT_EQ(allocated, arena.allocatedMemory());
  EXPECT_EQ(free, arena.internalFree());
}

class MemoryAllocatorTest : public ::testing::Test {
 protected:
  // The source hands out chunks of 1 MiB from a region of 8 MiB. No chunk is requested until the
  // first allocation.
  MemoryAllocatorTest() : source_(8 * kMiB, kMiB), arena_(&source_) { arena_.init(); }

  // Declared before the arena, which keeps its address, so that it is built first and destroyed
  // last.
  RegionSource source_;
  MemoryAllocator arena_;
};

TEST_F(MemoryAllocatorTest, SmallRequestsGetTheirClassSizes) {
  const struct {
    std::size_t request;
    std::size_t usable;
  } cases[] = {{0, 24}, {1, 24}, {24, 24}, {25, 56}, {56, 56}, {57, 72}, {72, 72}, {73, 88}};
  // The usable size is the block less 8 bytes: blocks of 32, 64, 80 and 96 give 24, 56, 72 and 88.
  // A request one byte over a limit moves to the next size, and 0 still gets a real block.
  for (const auto& c : cases) {
    void* const block = arena_.alloc(c.request);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(arena_.size(block), c.usable) << "request " << c.request;
    EXPECT_TRUE(arena_.valid(block));
  }
  arena_.checkArena();
  expectColourSums(arena_);
}

TEST_F(MemoryAllocatorTest, EveryBlockIsAlignedAndUsable) {
  // A fixed seed repeats the same sequence on each run, so a failure can be reproduced.
  std::mt19937 random(7);
  std::vector<void*> blocks;
  for (int i = 0; i < 2000; ++i) {
    // A quarter of the requests reach up to 19999 bytes, the rest stay below 100, so both small
    // and big blocks take part.
    const std::size_t request = random() % 4 == 0 ? random() % 20000 : random() % 100;
    void* const block = arena_.alloc(request, static_cast<int>(random() % 64));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
    EXPECT_GE(arena_.size(block), request);
    // Writing all requested bytes would damage a neighbour's head if two blocks overlapped, which
    // the check of the arena then reports.
    std::memset(block, 0xab, request);
    blocks.push_back(block);
    if (random() % 3 == 0) {
      const std::size_t victim = random() % blocks.size();
      arena_.free(blocks[victim]);
      // The address leaves the vector at once, as freeing it again at the end would be a double
      // free.
      blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(victim));
    }
  }
  arena_.checkArena();
  expectColourSums(arena_);
  for (void* block : blocks) arena_.free(block);
  EXPECT_EQ(arena_.allocatedMemory(), 0u);
  arena_.checkArena();
  expectColourSums(arena_);
}

TEST_F(MemoryAllocatorTest, SmallBlocksComeBackFromTheirList) {
  void* const first = arena_.alloc(24);
  void* const second = arena_.alloc(24);
  // 24 bytes and the overhead of 8 make a block of 32, and the two are carved side by side.
  EXPECT_EQ(static_cast<char*>(second) - static_cast<char*>(first), 32);
  arena_.free(first);
  // size() and valid() recognise a freed block by its head and answer instead of asserting, unlike
  // a second free().
  EXPECT_EQ(arena_.size(first), 0u);
  EXPECT_FALSE(arena_.valid(first));
  // 20 bytes fall into the same class as 24, so the freed block is reused.
  EXPECT_EQ(arena_.alloc(20), first);
}

// However the blocks of a small class were freed, requests get them back lowest region of 64 KiB first, as
// from fresh memory: the order of a burst of frees does not scatter the burst of requests after it.
TEST_F(MemoryAllocatorTest, SmallBlocksFreedInAnyOrderComeBackLowestRegionFirst) {
  // The two requests stand for the small classes, with blocks of 32 and 64 bytes.
  for (const std::size_t request : {std::size_t{24}, std::size_t{56}}) {
    // 8000 blocks take 256000 bytes in the first class and 512000 in the second, so both spread
    // over several regions of 64 KiB.
    std::vector<void*> blocks(8000);
    for (void*& block : blocks) block = arena_.alloc(request);
    std::vector<void*> freeOrder = blocks;
    std::shuffle(freeOrder.begin(), freeOrder.end(), std::mt19937(7));
    for (void* block : freeOrder) arena_.free(block);
    std::vector<void*> again(blocks.size());
    for (void*& block : again) block = arena_.alloc(request);
    // The same set of addresses means that the requests were met from the freed blocks alone,
    // without carving new ones.
    EXPECT_EQ(std::set<void*>(again.begin(), again.end()), std::set<void*>(blocks.begin(), blocks.end()));
    // The region of a block is the one its head lies in.
    const auto regionOf = [this](const void* block) {
      return static_cast<std::size_t>(static_cast<const char*>(block) - 4 - source_.region()) >> 16;
    };
    int stepsBack = 0;
    // Counts the places where a block lies in a lower region than the one before it. The order
    // within a region is left open.
    for (std::size_t i = 1; i < again.size(); ++i) stepsBack += regionOf(again[i]) < regionOf(again[i - 1]);
    EXPECT_EQ(stepsBack, 0) << "for requests of " << request << " bytes";
    for (void* block : again) arena_.free(block);
  }
  arena_.checkArena();
  expectColourSums(arena_);
}

TEST_F(MemoryAllocatorTest, NeighboursMergeOnFree) {
  // Three blocks of 1008 bytes with a busy guard after them; every order of freeing leaves one free block.
  const std::vector<std::vector<int>> orders = {{0, 1}, {1, 0}, {0, 2, 1}, {1, 2, 0}, {2, 0, 1}};
  for (const std::vector<int>& order : orders) {
    void* blocks[3];
    for (void*& block : blocks) block = arena_.alloc(1000);
    // Keeps the three blocks apart from the free rest of the chunk, which would otherwise merge
    // with them and change the sizes.
    void* const guard = arena_.alloc(1000);
    const std::size_t freeBefore = arena_.internalFree();
    for (int index : order) arena_.free(blocks[index]);
    // 2016 bytes for two blocks and 3024 for three. The orders end with a merge to the left, to
    // the right or on both sides at once.
    const std::size_t merged = 1008 * order.size();
    EXPECT_EQ(arena_.internalFree(), freeBefore + merged);
    void* const lowest = blocks[0];
    EXPECT_EQ(blockBytes(lowest), merged);
    EXPECT_FALSE(isBusy(lowest));
    // The walk must step over the merged block as one: to the third block where that is still
    // busy, otherwise to the guard.
    EXPECT_EQ(arena_.nextBlock(lowest), order.size() == 2 ? blocks[2] : guard);
    // The merged block is the best fit for its own size.
    EXPECT_EQ(arena_.alloc(merged - 8), lowest);
    arena_.free(lowest);
    // With two blocks freed the third is still busy and has to go before the next round; with
    // three it is free already.
    if (order.size() == 2) arena_.free(blocks[2]);
    arena_.free(guard);
    arena_.checkArena();
  }
  expectColourSums(arena_);
}

TEST_F(MemoryAllocatorTest, BigRequestsTakeTheBestFit) {
  std::vector<void*> blocks;
  // The blocks of 100 bytes stay busy and separate the three big ones, so the holes freed below
  // cannot merge.
  for (std::size_t request : {3000, 100, 1000, 100, 2000, 100}) blocks.push_back(arena_.alloc(request));
  arena_.free(blocks[0]);
  arena_.free(blocks[2]);
  arena_.free(blocks[4]);
  // 1500 bytes need a block of 1520. The holes are 3008, 1008 and 2016 bytes, and 2016 is the
  // smallest that holds it.
  EXPECT_EQ(arena_.alloc(1500), blocks[4]);
  // 900 bytes need 912. The 496 left over from the last request are too few, so the hole of 1008
  // is next.
  EXPECT_EQ(arena_.alloc(900), blocks[2]);
  // What is left of a block beyond 65 bytes goes back as a free block; less stays with it.
  void* const split = arena_.alloc(2000);
  EXPECT_EQ(split, blocks[0]);
  // 2000 bytes and the overhead round up to 2016; the remaining 992 of the 3008 become a free
  // block behind it.
  EXPECT_EQ(blockBytes(split), 2016u);
  EXPECT_FALSE(isBusy(arena_.nextBlock(split)));
  arena_.free(split);
  // Freeing the split block joined it with its rest to 3008 again. 2950 bytes need 2960, and the
  // 48 left are too few to split off, so the block keeps its full size.
  EXPECT_EQ(arena_.alloc(2950), blocks[0]);
  EXPECT_EQ(blockBytes(blocks[0]), 3008u);
  arena_.checkArena();
}

TEST_F(MemoryAllocatorTest, SmallBlocksAreCarvedFromTheFirstFreeBlock) {
  void* const first = arena_.alloc(20000);
  void* const guard = arena_.alloc(100);
  arena_.free(first);
  void* const small = arena_.alloc(10);
  // The hole at the start is the lowest free block, so the small class takes its region there and
  // not from the bigger rest of the chunk.
  EXPECT_EQ(small, first);
  // The region carved for the small class is 10240 bytes; the rest of the free block stays in the tree.
  EXPECT_EQ(arena_.alloc(20000 - 10240 - 8), static_cast<char*>(first) + 10240);
  EXPECT_NE(guard, nullptr);
  arena_.checkArena();
  expectColourSums(arena_);
}

TEST_F(MemoryAllocatorTest, WalkCoversEveryBlockInAddressOrder) {
  for (std::size_t request : {10, 100, 1000, 50, 5000}) arena_.alloc(request);
  const std::vector<WalkedBlock> blocks = walk(arena_);
  ASSERT_FALSE(blocks.empty());
  EXPECT_EQ(blocks.front().block, arena_.firstBlock());
  std::size_t total = 0;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    total += blocks[i].bytes;
    if (i > 0) {
      // A block ends where the next begins, so the walk leaves no gap and no overlap within the
      // chunk.
      EXPECT_EQ(static_cast<char*>(blocks[i - 1].block) + blocks[i - 1].bytes, blocks[i].block);
    }
  }
  // 32 bytes of the chunk are not part of any block.
  EXPECT_EQ(total, kMiB - 32);
  EXPECT_EQ(total, arena_.allocatedMemory() + arena_.internalFree());
}

TEST_F(MemoryAllocatorTest, ReportPrintsTheBlocksByBinaryOrder) {
  void* const block = arena_.alloc(100);
  ASSERT_NE(block, nullptr);
  ::testing::internal::CaptureStdout();
  arena_.report();
  // A line stands for one power of two: the block of 112 bytes lies between 64 and 128, so its
  // order is 6. The free rest of 1048576 - 32 - 112 = 1048432 bytes has order 19. The last line
  // rounds down to whole KiB.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "Arenas: \n"
            "Arena Count  Used       Free Biggest\n"
            "    6      1     112       0 112\n"
            "   19      1       0 1048432 1048432\n"
            "0k used + 1023k (free) = 1023k\n");
}

TEST_F(MemoryAllocatorTest, ColoursAreAccountedModulo64) {
  void* const five = arena_.alloc(100, 5);
  // 69 and 5 name the same colour, both when allocating and when asking for the totals.
  void* const wrapped = arena_.alloc(100, 69);
  EXPECT_EQ(arena_.color(five), 5);
  EXPECT_EQ(arena_.color(wrapped), 5);
  // Two blocks of 112 bytes; the accounts count whole blocks, not requested bytes.
  EXPECT_EQ(arena_.allocatedColorMemory(5), 224u);
  EXPECT_EQ(arena_.allocatedColorMemory(69), 224u);
  arena_.adjustColorMemory(69, -24);
  EXPECT_EQ(arena_.allocatedColorMemory(5), 200u);
  // Undoes the adjustment first, so that the two frees bring the account back to exactly zero.
  arena_.adjustColorMemory(5, 24);
  arena_.free(five);
  arena_.free(wrapped);
  EXPECT_EQ(arena_.allocatedColorMemory(5), 0u);
  // The merged free block records the colour of the block freed last.
  EXPECT_EQ(arena_.freeColorMemory(5), arena_.internalFree());
  expectColourSums(arena_);
}

TEST_F(MemoryAllocatorTest, DefaultColourServesPlainAllocations) {
  int previous = -1;
  // 0 is success, and the colour in force before comes back through the pointer.
  EXPECT_EQ(arena_.setDefaultColor(9, &previous), 0u);
  EXPECT_EQ(previous, 0);
  EXPECT_EQ(arena_.defaultColor(), 9);
  void* const block = arena_.alloc(40);
  EXPECT_EQ(arena_.color(block), 9);
  // 40 bytes fall into the class of 64-byte blocks, and the whole block is charged to the colour.
  EXPECT_EQ(arena_.allocatedColorMemory(9), 64u);
  EXPECT_EQ(arena_.setDefaultColor(0, &previous), 0u);
  EXPECT_EQ(previous, 9);
}

TEST_F(MemoryAllocatorTest, SetColorMovesTheBlockToItsNewColour) {
  void* const block = arena_.alloc(100);
  void* const coloured = arena_.alloc(100, 3);
  void* const freed = arena_.alloc(100);
  arena_.free(freed);
  int onStack = 0;
  const struct {
    const char* what;
    void* block;
    // 64 wraps to colour 0, so it is refused like 0 itself. A block that already has a colour
    // cannot be given another.
    int color;
  } refused[] = {{"null", nullptr, 4},     {"colour 0", block, 0},       {"colour 64", block, 64},
                 {"coloured", coloured, 4}, {"free block", freed, 4}, {"outside", &onStack, 4}};
  for (const auto& c : refused) EXPECT_EQ(arena_.setColor(c.block, c.color), 0x80000003u) << c.what;

  // 71 wraps to 7 and is accepted, since the block still has colour 0.
  EXPECT_EQ(arena_.setColor(block, 71), 0u);
  EXPECT_EQ(arena_.color(block), 7);
  // The 112 bytes leave colour 0 when they are added to colour 7, so the sums stay the same.
  EXPECT_EQ(arena_.allocatedColorMemory(0), 0u);
  EXPECT_EQ(arena_.allocatedColorMemory(7), 112u);
  expectColourSums(arena_);
  arena_.free(block);
  // The free is charged to the block's new colour; colour 0 must not go below zero for it.
  EXPECT_EQ(arena_.allocatedColorMemory(7), 0u);
  EXPECT_EQ(arena_.allocatedColorMemory(0), 0u);
  expectColourSums(arena_);
}

TEST_F(MemoryAllocatorTest, RequestsBeyondTheLargestBlockGiveNull) {
  // The list starts one byte past the limit. The last value would wrap to a small number if the
  // overhead were added before the comparison.
  for (std::size_t request : {MemoryAllocator::kMaxRequest + 1, std::size_t{0x3ffffe9}, std::size_t{0x3ffffff},
                              std::size_t{0x4000000}, ~std::size_t{0}}) {
    EXPECT_EQ(arena_.alloc(request), nullptr) << request;
    EXPECT_EQ(arena_.alloc(request, 5), nullptr) << request;
  }
  // The refusal comes before the parent is asked, so not a single chunk was requested.
  EXPECT_EQ(source_.calls, 0);
}

TEST_F(MemoryAllocatorTest, NullAndForeignPointers) {
  // Freeing null does nothing, even in an arena that has no chunk yet.
  arena_.free(nullptr);
  int onStack = 0;
  // The queries recognise an address outside the chunks and answer 0 or false without asserting.
  EXPECT_EQ(arena_.size(&onStack), 0u);
  EXPECT_EQ(arena_.color(&onStack), 0);
  EXPECT_FALSE(arena_.valid(&onStack));
  EXPECT_FALSE(arena_.contains(&onStack));
  EXPECT_EQ(arena_.size(nullptr), 0u);
  EXPECT_FALSE(arena_.valid(nullptr));
  void* const block = arena_.alloc(10);
  EXPECT_TRUE(arena_.contains(block));
  // The start of a chunk is no block.
  EXPECT_EQ(arena_.size(source_.region()), 0u);
}

TEST_F(MemoryAllocatorTest, OutOfMemoryGivesNull) {
  source_.failing = true;
  // One request of a small class and one big one, as both ways of getting memory have to cope with
  // a parent that gives null.
  EXPECT_EQ(arena_.alloc(10), nullptr);
  EXPECT_EQ(arena_.alloc(1000), nullptr);
  EXPECT_EQ(arena_.allocatedMemory(), 0u);
  // A failed request leaves no half-made chunk behind: the walk finds nothing.
  EXPECT_EQ(arena_.firstBlock(), nullptr);
}

TEST(MemoryAllocatorChunks, ChunksNeverMerge) {
  // Adjacent chunks and chunks with a gap between them.
  for (std::size_t gap : {std::size_t{0}, std::size_t{4096}}) {
    RegionSource source(8 * kMiB, kMiB, gap);
    MemoryAllocator arena(&source);
    arena.init();
    void* const first = arena.alloc(600000);
    // Two blocks of 600000 bytes do not fit into one chunk of 1 MiB, so the arena has to ask its
    // parent twice.
    void* const second = arena.alloc(600000);
    EXPECT_EQ(source.calls, 2);
    // The address lies 100 bytes past the end of the first chunk: in the gap, which is not the
    // arena's, or in the second chunk when there is none.
    if (gap) {
      EXPECT_FALSE(arena.contains(source.region() + kMiB + 100));
    } else {
      EXPECT_TRUE(arena.contains(source.region() + kMiB + 100));
    }
    arena.free(first);
    arena.free(second);
    const std::vector<WalkedBlock> blocks = walk(arena);
    // Two free blocks remain even where the chunks touch, each filling its chunk but for 32 bytes.
    ASSERT_EQ(blocks.size(), 2u);
    for (const WalkedBlock& block : blocks) {
      EXPECT_EQ(block.bytes, kMiB - 32);
      EXPECT_FALSE(block.busy);
    }
    EXPECT_EQ(arena.internalFree(), 2 * (kMiB - 32));
    arena.checkArena();
  }
}

TEST(MemoryAllocatorChunks, BlocksStayWithinTheSizeField) {
  // A chunk larger than the largest block is cut into free blocks that never merge beyond it.
  RegionSource source(96 * kMiB, 96 * kMiB);
  MemoryAllocator arena(&source);
  arena.init();
  std::vector<void*> blocks;
  // A block has to stay below 64 MiB, which holds three requests of 20 MiB at most. The four
  // therefore need at least two blocks, yet one chunk serves them.
  for (int i = 0; i < 4; ++i) blocks.push_back(arena.alloc(20 * kMiB, 1));
  for (void* block : blocks) ASSERT_NE(block, nullptr);
  EXPECT_EQ(source.calls, 1);
  for (void* block : blocks) arena.free(block);
  // After the frees neighbours may merge only up to the size that the head can record.
  for (const WalkedBlock& block : walk(arena)) EXPECT_LE(block.bytes, MemoryAllocator::kMaxBlockSize);
  arena.checkArena();
  expectColourSums(arena);
}

TEST(MemoryAllocatorChunks, TheLargestRequestFitsOneHostChunk) {
  Utils::HostAllocator host;
  MemoryAllocator arena(&host);
  arena.init();
  void* const first = arena.alloc(MemoryAllocator::kMaxRequest, 63);
  ASSERT_NE(first, nullptr);
  // The largest request needs no rounding, so its usable size is exactly what was asked for.
  EXPECT_EQ(arena.size(first), MemoryAllocator::kMaxRequest);
  EXPECT_EQ(arena.color(first), 63);
  EXPECT_TRUE(arena.valid(first));
  void* const second = arena.alloc(MemoryAllocator::kMaxRequest - 100);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(arena.color(second), 0);
  // The account shows the full block, 8 bytes more than the request.
  EXPECT_EQ(arena.allocatedColorMemory(63), MemoryAllocator::kMaxBlockSize);
  arena.free(first);
  arena.free(second);
  const std::vector<WalkedBlock> blocks = walk(arena);
  // A block of the largest size each. They stay separate after the frees, as a merged one could
  // not be recorded.
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].bytes, MemoryAllocator::kMaxBlockSize);
  EXPECT_EQ(blocks[1].bytes, MemoryAllocator::kMaxBlockSize);
  arena.checkArena();
}

// A parent that hands out its region from the top down, so that every chunk lies below the one before it.
class DescendingSource final : public Utils::Allocator {
 public:
  // aligned_alloc needs a size that is a multiple of the alignment, so regionBytes has to be a
  // multiple of 4096.
  DescendingSource(std::size_t regionBytes, std::size_t granule)
      : region_(static_cast<char*>(aligned_alloc(4096, regionBytes))), top_(regionBytes), granule_(granule) {}
  ~DescendingSource() { ::free(region_); }
  DescendingSource(const DescendingSource&) = delete;
  DescendingSource& operator=(const DescendingSource&) = delete;

  using Allocator::alloc;
  void* alloc(std::size_t size) override {
    // Rounds up to whole granules: with 64 KiB, a request for 100000 bytes takes 131072.
    const std::size_t bytes = (size + granule_ - 1) / granule_ * granule_;
    // Checked before the subtraction, because top_ is unsigned and would wrap. The source is left
    // unchanged when it gives null.
    if (bytes > top_) return nullptr;
    top_ -= bytes;
    lastSize_ = bytes;
    return region_ + top_;
  }
  // Chunks are not reused; the whole region goes with the destructor.
  void free(void*) override {}
  // The pointer is ignored and the size of the latest chunk given, which is right only while the
  // caller asks about that chunk.
  std::size_t size(const void*) override { return lastSize_; }
  std::size_t allocatedMemory() override { return 0; }
  std::size_t internalFree() override { return 0; }

 private:
  char* region_;
  std::size_t top_;
  std::size_t granule_;
  std::size_t lastSize_ = 0;
};

// The blocks waiting on the list of a small class, and the first free block of at least a size, found by a
// walk of the whole arena.
std::size_t listedBlocks(MemoryAllocator& arena, std::size_t classSize) {
  std::size_t count = 0;
  for (void* block = arena.firstBlock(); block; block = arena.nextBlock(block)) {
    // Bits 4 and 1 set together mark a listed block. The second condition splits them into blocks
    // below 64 bytes for class 32 and the others for class 64.
    if ((headWord(block) & 5) == 5 && (blockBytes(block) < 64) == (classSize == 32)) ++count;
  }
  return count;
}

void* firstFreeBlock(MemoryAllocator& arena, std::size_t minimumSize) {
  for (void* block = arena.firstBlock(); block; block = arena.nextBlock(block)) {
    // A clear lowest bit means free; busy and listed blocks both have it set.
    if ((headWord(block) & 1) == 0 && blockBytes(block) >= minimumSize) return block;
  }
  return nullptr;
}

// Random allocations of small and big blocks and frees; every refill must carve the first free block that a
// walk of the whole arena finds, with chunks that follow each other, leave gaps, or come in descending order.
TEST(MemoryAllocatorRefill, TakesTheFirstFreeBlockOfTheArena) {
  // Small chunks of 64 KiB make the arena grow often, so many chunks take part in the search.
  RegionSource adjacent(32 * kMiB, 64 * 1024);
  RegionSource gapped(32 * kMiB, 64 * 1024, 4096);
  DescendingSource descending(32 * kMiB, 64 * 1024);
  const struct {
    const char* what;
    Utils::Allocator* source;
    unsigned seed;
  } sources[] = {{"adjacent", &adjacent, 11}, {"gapped", &gapped, 12}, {"descending", &descending, 13}};
  for (const auto& source : sources) {
    MemoryAllocator arena(source.source);
    arena.init();
    std::mt19937 random(source.seed);
    std::vector<void*> small;
    std::vector<void*> big;
    // Removes a random element by moving the last one into its place, which costs the same at any
    // length.
    const auto freeBig = [&] {
      const std::size_t victim = random() % big.size();
      arena.free(big[victim]);
      big[victim] = big.back();
      big.pop_back();
    };
    // The blocks on the lists of the classes 32 and 64; a request that finds its list empty refills it.
    std::size_t listed[2] = {0, 0};
    int refillsFromTheArena = 0;
    for (int step = 0; step < 60000; ++step) {
      // Phases in turn: mostly small blocks, which fill the free blocks up to the arena's end, then big blocks
      // allocated and freed, which leave more freed blocks behind the walk than it keeps.
      const bool smallPhase = step % 2000 < 1500;
      const unsigned roll = random() % 20;
      if (roll < (smallPhase ? 17u : 2u)) {
        const std::size_t request = 1 + random() % 56;
        const std::size_t classSize = request <= 24 ? 32 : 64;
        std::size_t& waiting = listed[classSize == 32 ? 0 : 1];
        const bool refill = waiting == 0;
        // Looked up before the allocation, which changes the heads. A free block must hold at
        // least 20 bytes more than the class size; without one the arena has to grow, and the
        // address is not checked.
        void* const expected = refill ? firstFreeBlock(arena, classSize + 20) : nullptr;
        void* const block = arena.alloc(request);
        ASSERT_NE(block, nullptr);
        if (refill) {
          if (expected) {
            ++refillsFromTheArena;
            ASSERT_EQ(block, expected) << source.what << ", step " << step;
          }
          // A refill puts an unknown number of blocks on the list, so both counts are taken anew
          // from a walk.
          listed[0] = listedBlocks(arena, 32);
          listed[1] = listedBlocks(arena, 64);
        } else {
          --waiting;
        }
        small.push_back(block);
      } else if (roll < (smallPhase ? 19u : 10u)) {
        // Starts at 57, one above the largest request of the small classes.
        const std::size_t request = random() % 16 == 0 ? 57 + random() % 4000 : 57 + random() % 600;
        void* const block = arena.alloc(request);
        ASSERT_NE(block, nullptr);
        big.push_back(block);
      } else if (roll < 19) {
        // Mostly one block, now and then a run of them, so that neighbours merge.
        const std::size_t count = random() % 16 == 0 ? 1 + random() % 40 : 1;
        // Stops early when no big block is left.
        for (std::size_t i = 0; i < count && !big.empty(); ++i) freeBig();
      } else if (!small.empty()) {
        const std::size_t victim = random() % small.size();
        // Read before the free, as the block's memory belongs to the arena afterwards. Blocks of
        // up to 64 bytes go to a list and are counted there.
        const std::size_t bytes = blockBytes(small[victim]);
        if (bytes <= 64) ++listed[bytes < 64 ? 0 : 1];
        arena.free(small[victim]);
        small[victim] = small.back();
        small.pop_back();
      }
    }
    EXPECT_EQ(listed[0], listedBlocks(arena, 32)) << source.what;
    EXPECT_EQ(listed[1], listedBlocks(arena, 64)) << source.what;
    // Makes sure the comparison above really ran: the test would pass without meaning if nearly
    // all refills found no free block.
    EXPECT_GT(refillsFromTheArena, 300) << source.what;
    arena.checkArena();
    expectColourSums(arena);
  }
}

// The free tree and its waiting list, checked from the blocks a walk of the arena finds: every free block is
// one node (its node sits where a busy block's user bytes would), either of one chain of waiting blocks (weight
// 0, linked both ways) or of one tree, which weighs what its subtrees weigh, keeps neither side lighter than
// sqrt(2) - 1 of the other, and orders the blocks by size, then address. Gives the first fault.
class FreeTreeChecker {
 public:
  // Gives an empty string if all is well. The links are checked before the recursion follows them,
  // so weightOf() meets only nodes known to be free blocks.
  std::string check(MemoryAllocator& arena) {
    fault_.clear();
    nodes_.clear();
    std::set<const Utils::WTreeNodeBase*> waiting;
    for (void* block = arena.firstBlock(); block; block = arena.nextBlock(block)) {
      // Skips busy and listed blocks, which hold no tree node.
      if ((headWord(block) & 7) != 0) continue;
      const auto* node = static_cast<const Utils::WTreeNodeBase*>(block);
      (node->weight_ == 0 ? waiting : nodes_).insert(node);
    }
    const std::string chain = checkWaitingChain(waiting);
    if (!chain.empty()) return chain;
    std::set<const Utils::WTreeNodeBase*> children;
    for (const Utils::WTreeNodeBase* node : nodes_) {
      for (const Utils::WTreeNodeBase* child : {node->left_, node->right_}) {
        if (child && !nodes_.count(child)) return "a link to no free block";
        // insert() reports false for a node seen before, which has two parents then.
        if (child && !children.insert(child).second) return "a node linked twice";
      }
    }
    if (nodes_.empty()) return "";
    // In one tree all nodes but the top are somebody's child: 5 nodes have 4 children.
    if (children.size() + 1 != nodes_.size()) return "not one tree";
    const Utils::WTreeNodeBase* top = nullptr;
    for (const Utils::WTreeNodeBase* node : nodes_) {
      if (!children.count(node)) top = node;
    }
    const uint64_t weight = weightOf(top, nullptr, nullptr);
    // An empty side weighs 1, so a tree of n nodes weighs n + 1. This finds what the count of
    // children misses: with a lone top and two nodes linked to each other, 2 + 1 equals 3, but the
    // top weighs 2 and not 4.
    if (fault_.empty() && weight != nodes_.size() + 1) fault_ = "not every free block is in the tree";
    return fault_;
  }
  // The free blocks the last check found.
  std::size_t nodes() const { return nodes_.size(); }

 private:
  struct Key {
    // Addresses differ, so blocks of equal size still have one definite order.
    std::size_t size;
    uintptr_t address;
    bool operator<(const Key& other) const {
      return size != other.size ? size < other.size : address < other.address;
    }
  };
  static Key keyOf(const Utils::WTreeNodeBase* node) { return {blockBytes(node), uintptr_t(node)}; }

  static std::string checkWaitingChain(const std::set<const Utils::WTreeNodeBase*>& waiting) {
    const Utils::WTreeNodeBase* first = nullptr;
    for (const Utils::WTreeNodeBase* node : waiting) {
      if (node->left_ && !waiting.count(node->left_)) return "a waiting block linked to no waiting block";
      if (!node->left_) {
        // A block without a left link starts a list, so a second one means a second list.
        if (first) return "two waiting lists";
        first = node;
      }
    }
    std::size_t length = 0;
    for (const Utils::WTreeNodeBase* node = first; node; node = node->right_) {
      // The length stops the loop if the links run in a circle.
      if (++length > waiting.size() || !waiting.count(node)) return "a waiting list that leaves its blocks";
      if (node->right_ && node->right_->left_ != node) return "a waiting list linked differently backwards";
    }
    // Also catches a circle without a start: first stays null, the length is 0, and blocks are
    // left over.
    if (length != waiting.size()) return "not every waiting block is on the list";
    return "";
  }
  // The factor is about 0.414. Against a side of weight 2 the empty side of weight 1 is heavy
  // enough, against 3 it is not, as 3 times 0.414 is 1.24.
  static bool lighter(uint64_t side, uint64_t other) { return side < (std::sqrt(2.0L) - 1) * other; }

  // low and high are the keys the subtree must lie strictly between, and null means no limit on
  // that side. The weight is computed from the links and not taken from the nodes.
  uint64_t weightOf(const Utils::WTreeNodeBase* node, const Key* low, const Key* high) {
    // Once a fault is found the remaining calls return at once, so the first fault is the one
    // reported.
    if (!node || !fault_.empty()) return 1;
    const Key key = keyOf(node);
    if ((low && !(*low < key)) || (high && !(key < *high))) fault_ = "blocks out of order";
    const uint64_t left = weightOf(node->left_, low, &key);
    const uint64_t right = weightOf(node->right_, &key, high);
    // A node without children has to store 2, one for each empty side.
    if (fault_.empty() && node->weight_ != left + right) fault_ = "a stored weight differs";
    if (fault_.empty() && (lighter(left, right) || lighter(right, left))) {
      fault_ = "weights " + std::to_string(left) + " and " + std::to_string(right) + " out of balance";
    }
    return left + right;
  }

  std::set<const Utils::WTreeNodeBase*> nodes_;
  std::string fault_;
};

// The batch calls that the process allocator's thread caches make.
class BatchingArena : public MemoryAllocator {
 public:
  using MemoryAllocator::MemoryAllocator;
  using MemoryAllocator::freeListedBlocks;
  using MemoryAllocator::takeListedBlocks;
};

unsigned long settingOr(const char* name, unsigned long fallback) {
  const char* text = std::getenv(name);
  return text ? std::strtoul(text, nullptr, 10) : fallback;
}

// Blocks of random sizes allocated and freed in random order while their number drifts between random
// targets, and batches of listed blocks taken and given back in random subsets (or whole, as runs of
// neighbours); the free tree is checked about 64 times per tree's worth of steps. JKIT_ARENA_STEPS and
// JKIT_ARENA_BLOCKS make it run longer, over more blocks.
TEST(MemoryAllocatorFreeTree, KeepsTheFreeBlocksInOneBalancedOrderedTreeAndOneWaitingListUnderRandomTraffic) {
  const unsigned long steps = settingOr("JKIT_ARENA_STEPS", 6000);
  const unsigned long most = settingOr("JKIT_ARENA_BLOCKS", 1500);
  // The room grows with the number of blocks, 16 KiB for each on top of 64 MiB.
  RegionSource source(64 * kMiB + most * 16384, 64 * 1024);
  BatchingArena arena(&source);
  arena.init();
  FreeTreeChecker checker;
  std::mt19937 random(27);
  std::vector<void*> busy;
  // Blocks taken from the arena in batches and held here by their heads until they are given back.
  std::vector<Utils::MemHead*> listed;
  // Sizes of whole blocks, not requests: the two small classes and bigger ones up to 16 KiB.
  const std::size_t listedClasses[] = {32, 64, 80, 96, 208, 320, 1280, 5120, 16384};
  unsigned long target = 1 + random() % most;
  std::size_t treeNodes = 0;
  for (unsigned long step = 0; step < steps; ++step) {
    // A target of n lasts about n + 1 steps on average, so bigger targets get more time to be
    // approached.
    if (random() % (target + 1) == 0) target = 1 + random() % most;
    const bool growing = busy.size() + listed.size() < target;
    const unsigned roll = random() % 16;
    // While growing, 9 rolls of 16 allocate and 3 free; while shrinking it is the other way round.
    // The other 4 take or give back batches, mostly in the direction of the target.
    if (roll < (growing ? 9u : 3u)) {
      const unsigned kind = random() % 32;
      // Of 32 requests about 12 are for the small classes, 19 up to 2056 bytes and one up to
      // 99999.
      const std::size_t request = kind < 12 ? 1 + random() % 56 : kind < 31 ? 57 + random() % 2000 : random() % 100000;
      void* const block = arena.alloc(request);
      ASSERT_NE(block, nullptr);
      busy.push_back(block);
    } else if (roll < 12) {
      const std::size_t count = random() % 8 == 0 ? 1 + random() % 30 : 1;
      for (std::size_t i = 0; i < count && !busy.empty(); ++i) {
        const std::size_t victim = random() % busy.size();
        arena.free(busy[victim]);
        busy[victim] = busy.back();
        busy.pop_back();
      }
    } else if (roll < (growing ? 15u : 13u)) {
      Utils::MemHead* first = nullptr;
      const std::size_t classBytes = listedClasses[random() % std::size(listedClasses)];
      const std::size_t taken = arena.takeListedBlocks(classBytes, 1 + random() % 32, &first);
      ASSERT_GT(taken, 0u);
      // The taken blocks form a chain through nextSmall(). The count ends the loop, not the last
      // link.
      for (std::size_t i = 0; i < taken; ++i, first = *first->nextSmall()) listed.push_back(first);
    } else if (!listed.empty()) {
      std::vector<Utils::MemHead*> back;
      // Half of the batches come from the end of the vector, so blocks taken together go back
      // together and can merge; the rest are picked at random.
      const bool latest = random() % 2 == 0;
      const std::size_t count = 1 + random() % std::min<std::size_t>(listed.size(), 40);
      for (std::size_t i = 0; i < count; ++i) {
        const std::size_t victim = latest ? listed.size() - 1 : random() % listed.size();
        back.push_back(listed[victim]);
        listed[victim] = listed.back();
        listed.pop_back();
      }
      arena.freeListedBlocks(back.data(), back.size());
    }
    // The cost of a check grows with the tree, so the distance between checks grows too: with 640
    // nodes it runs every 11 steps. The first and the last step are checked in any case.
    if (step % (treeNodes / 64 + 1) == 0 || step + 1 == steps) {
      ASSERT_EQ(checker.check(arena), "") << "step " << step;
      treeNodes = checker.nodes();
    }
  }
  // Blocks still held in busy and listed are not given back; the arena's own check has to accept
  // them as they are.
  arena.checkArena();
  expectColourSums(arena);
}

using MemoryAllocatorDeathTest = MemoryAllocatorTest;

TEST_F(MemoryAllocatorDeathTest, ContractViolationsEndTheProcess) {
  const struct {
    const char* what;
    std::function<void(MemoryAllocator&)> act;
    const char* message;
  } cases[] = {
      {"double free",
       [](MemoryAllocator& arena) {
         // 1000 bytes are beyond the small classes, so this covers the free of a block that goes
         // to the tree.
         void* const block = arena.alloc(1000);
         arena.free(block);
         arena.free(block);
       },
       "busy\\(h\\)"},
      {"double free of a small block",
       [](MemoryAllocator& arena) {
         // The small block waits on its list after the first free, and the second has to see that
         // it is no longer busy.
         void* const block = arena.alloc(10);
         arena.free(block);
         arena.free(block);
       },
       "busy\\(h\\)"},
      {"overwritten tail",
       [](MemoryAllocator& arena) {
         char* const block = static_cast<char*>(arena.alloc(1000));
         // The request fills its block of 1008 bytes exactly, so the four bytes after the user's
         // 1000 are the tail that repeats the size.
         std::memset(block + 1000, 0, 4);
         arena.free(block);
       },
       "s\\+1 == TAIL\\(h\\)->size"},
      {"overwritten tail found by the check",
       [](MemoryAllocator& arena) {
         // The same damage without a free: the check of the whole arena has to find it. The
         // expected message names the line of that assertion, so moving it in the allocator's
         // source means changing the number here.
         char* const block = static_cast<char*>(arena.alloc(1000));
         std::memset(block + 1000, 0, 4);
         arena.checkArena();
       },
       "size == \\(t->size & ~1\\), file .*, line 748"},
  };
  // A case runs in a child process, so the damage does not reach the arena of the next one.
  for (const auto& c : cases) EXPECT_DEATH(c.act(arena_), c.message) << c.what;
}

TEST(MemoryAllocatorParentDeathTest, GrowingWithoutParentEndsTheProcess) {
  // Making and initialising an arena without a parent is allowed; the assertion fails at the first
  // request that needs a chunk.
  MemoryAllocator arena(nullptr);
  arena.init();
  EXPECT_DEATH(arena.alloc(10), "parent_");
}

}  // namespace
