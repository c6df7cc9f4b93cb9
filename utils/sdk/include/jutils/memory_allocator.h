// The arena allocator of the process: boundary-tagged blocks in chunks taken from a parent allocator, two
// small-block size classes served from lists (lowest region of the arena first), a weight-balanced tree of
// free blocks for best fit (a freed block waits on a list until a search needs the tree), and the bytes of
// every colour (0-63). MemoryColor sets the colour of new blocks for the current cooperative task.
#pragma once

#include <cstddef>
#include <cstdint>

#include "jutils/allocator.h"
#include "jutils/export.h"
#include "jutils/small_block_lists.h"
#include "jutils/wtree.h"

namespace Utils {

// The head word of a block, "sizeandcolor": bits 0-25 the block size (a multiple of 16) with bit 0 set while
// the block is busy, bits 26-31 the colour of a busy block. The user pointer is the head + 4 and a multiple of
// 16; the last word of a block repeats the size (plus 1 while busy). Bit 1 marks the words that bound a chunk,
// which walks step over; bit 2 marks a small block waiting on its list.
struct MemHeadBase {
  static constexpr uint32_t kBusyBit = 1;
  static constexpr uint32_t kBoundBit = 2;
  static constexpr uint32_t kListedBit = 4;
  static constexpr uint32_t kSizeMask = 0x3fffff0;
  static constexpr int kColorShift = 26;

  uint32_t sizeandcolor;
};

// A free big block: after its head a WTreeNodeBase (weight, left, right), then the colour of its last user.
// The node lies at a 16-aligned address, four bytes after the head. A block waiting for the tree has weight 0
// and its node links the waiting list: left the block freed after it, right the one freed before.
struct MemHead : MemHeadBase {
  WTreeNodeBase* node() { return reinterpret_cast<WTreeNodeBase*>(reinterpret_cast<char*>(this) + 4); }
  uint32_t* lastColor() {
    return reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(this) + 4 + sizeof(WTreeNodeBase));
  }
  // A free small block keeps the next block of its list where the node would be.
  MemHead** nextSmall() { return reinterpret_cast<MemHead**>(reinterpret_cast<char*>(this) + 4); }
};

class JUTILS_API MemoryAllocator : public Allocator {
 public:
  static constexpr int kColors = 64;
  // The largest block: a 64 MiB chunk less its bounds, within the 26 bits of the size field.
  static constexpr std::size_t kMaxBlockSize = 0x3ffffe0;
  // The largest request the arena serves; larger ones give null.
  static constexpr std::size_t kMaxRequest = kMaxBlockSize - 8;

  // An allocator over the parent, which gives it chunks; init must follow.
  explicit MemoryAllocator(Allocator* parent);
  MemoryAllocator(const MemoryAllocator&) = delete;
  MemoryAllocator& operator=(const MemoryAllocator&) = delete;

  // Zeroes the counters, lists and tables, sets try-hard and takes the task-local key of the default colour.
  void init();

  // A block of the current task's default colour.
  void* alloc(std::size_t size) override;
  // A block of the colour (taken modulo 64); null above kMaxRequest or when the parent has no memory.
  void* alloc(std::size_t size, int color) override;
  void free(void* block) override;
  // The block size less 8, or 0 for anything that is not a busy block of the arena.
  std::size_t size(const void* block) override;
  std::size_t allocatedMemory() override;
  std::size_t internalFree() override;
  int color(const void* block) override;
  // Gives a busy block of colour 0 another colour (1-63), moving its bytes to that colour.
  unsigned int setColor(void* block, int color) override;
  // Inside the arena, busy, and the tail matches the head.
  bool valid(const void* block) override;
  unsigned int setDefaultColor(int color, int* previous) override;
  int defaultColor() override;
  std::size_t allocatedColorMemory(int color) override;
  std::size_t freeColorMemory(int color) override;
  void adjustColorMemory(int color, std::ptrdiff_t delta) override;
  // Gives the chunks back to the parent and the task-local key back to the scheduler.
  virtual ~MemoryAllocator();

  // Every block in address order, free or busy, as user pointers; null after the last.
  void* firstBlock();
  void* nextBlock(void* block);
  // Walks the whole arena and checks every tail against its head.
  void checkArena();
  // Prints the blocks grouped by the binary order of their sizes, and the totals, to standard output.
  void report();
  bool tryHard() const { return tryHard_; }
  void tryHard(bool tryHard) { tryHard_ = tryHard; }
  // Whether the address lies in one of the arena's chunks.
  bool contains(const void* address) const;

 protected:
  void* _alloc(std::size_t size, int color);
  // A block of at most 64 bytes from its class list, refilled from the arena; null when there is none.
  MemHead* allocSmall(std::size_t blockSize);
  // Takes the least free block of at least that size out of the tree, growing the arena when there is none.
  MemHead* allocCandidate(std::size_t blockSize);
  // Keeps the first bytes of a free block taken out of the tree and gives the rest back, unless it is small.
  void splitBlock(MemHead* head, std::size_t blockSize);
  void _free(MemHead* head);
  // The free block that the block becomes with its free neighbours, which leave the tree.
  MemHead* coalesce(MemHead* head);
  void freeSmall(MemHead* head);
  // Puts a free block on the waiting list of the tree and counts it as free in its last colour.
  void freeLoser(MemHead* head);
  // Takes a free block out of the tree or its waiting list and out of the free counts.
  void removeMe(MemHead* head);
  // Puts the waiting blocks into the tree, so that it holds every free block above the small classes.
  void sortWaitingBlocks();

  // Takes `count` blocks of `blockSize` bytes: for the small classes from their lists while they hold blocks,
  // else carved lowest first out of one free block of the tree (growing the arena when there is none); chains them through their next pointers as listed blocks counted free in
  // colour 0 into `first`; the last block keeps what the region leaves over. Gives the number of blocks, 0
  // when there is no memory.
  std::size_t takeListedBlocks(std::size_t blockSize, std::size_t count, MemHead** first);
  // Frees listed blocks as busy blocks of colour 0, each run of blocks above 64 bytes that lie next to one
  // another as one block; the arena ends as it would after freeing them one by one. Sorts `blocks`.
  void freeListedBlocks(MemHead** blocks, std::size_t count);
  // Counts bytes of listed blocks handed out in the colour as allocated (a negative count: given back).
  void countListedBytes(int color, std::ptrdiff_t bytes);

  static bool busy(const MemHeadBase* head);
  static void setBusy(MemHeadBase* head);
  static void resetBusy(MemHeadBase* head);

 private:
  struct Chunk;

  // A place in the arena: a chunk and a head inside it, or the chunk's end word once a walk has passed its
  // blocks. No chunk stands for the start of the arena.
  struct Place {
    Chunk* chunk;
    MemHead* head;
  };
  // Where the search for the block a small class is refilled from resumes: no free block big enough lies
  // before `from` but the `freed` ones, which were freed there after the search had passed. When they overflow,
  // the latest of them becomes `from`.
  struct RefillWalk {
    static constexpr int kFreedPlaces = 8;
    Place from;
    Place freed[kFreedPlaces];
    int freedCount;
  };

  static bool precedes(const Place& place, const Place& other);

  Chunk* firstChunk() const;
  Chunk* lastChunk() const;
  // The chunk the address lies in, or null.
  Chunk* chunkOf(const void* address) const;
  bool grow(std::size_t blockSize);
  void appendChunk(void* memory, std::size_t size);
  void refillSmall(std::size_t classSize);
  // The first free block in arena order of at least the class size + 20 bytes, or null.
  MemHead* firstFreeBlock(std::size_t classSize);
  MemHead* walkForFreeBlock(RefillWalk& walk, std::size_t minimumSize);
  // Keeps the refill walks right when a block goes into the free tree, and when one leaves it.
  void noteFreeBlock(MemHead* head);
  static void noteFreeBlockBefore(RefillWalk& walk, Place place);
  void forgetFreeBlock(const MemHead* head);
  // A walk that stopped at the region just carved resumes after it.
  void passCarvedRegion(const MemHead* region, std::size_t regionBytes);
  // Takes up to `count` blocks of a small class, lowest first, for takeListedBlocks.
  std::size_t takeSmallBlocks(int index, std::size_t count, MemHead** first);
  // Lists the region's blocks in front of `list`; gives their number.
  std::size_t carve(MemHead* region, std::size_t classSize, MemHead** list);
  // Puts a chain of carved blocks, lowest first, on the lists of their class.
  void listCarved(MemHead* chain, int index);
  void markBusy(MemHead* head, std::size_t blockSize, int color);
  MemHead* busyHead(const void* block) const;
  void printTreeSizes();

  Allocator* parent_;
  WTreeBase root_;
  // The free blocks not yet in the tree, the latest first: most of the blocks that a burst of frees gives back
  // merge with a neighbour freed after them, and leave the list at no cost.
  WTreeNodeBase* waiting_;
  MemHeadBase* start_;
  MemHeadBase* end_;
  std::size_t free_;
  // The free blocks of each small class, 32 and 64 bytes.
  SmallBlockLists small_[2];
  std::size_t allocated_;
  bool tryHard_;
  int colorKey_;
  std::size_t colorAllocated_[kColors];
  std::size_t colorFree_[kColors];
  // Set once a chunk does not follow the one before it directly.
  bool gapped_;
  // One for each small class, 32 and 64 bytes.
  RefillWalk refillWalks_[2];
};

// Sets the process allocator's default colour for the current cooperative task while it lives. Scopes nest.
class JUTILS_API MemoryColor {
 public:
  explicit MemoryColor(int color);
  ~MemoryColor();
  MemoryColor(const MemoryColor&) = delete;
  MemoryColor& operator=(const MemoryColor&) = delete;

  // Restores the colour that was current when the scope began.
  void reset();
  int lastColor() const { return lastColor_; }

 private:
  int lastColor_;
};

}  // namespace Utils
