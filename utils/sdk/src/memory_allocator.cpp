// The arena. Each chunk from the parent starts with its record (the next chunk, its end and its rank in the
// arena), then a busy word that serves as the tail before its first block, then its blocks, and ends with a
// busy end word; so blocks never merge across chunks and no block outgrows the 26-bit size field.
#include "jutils/memory_allocator.h"

#include <stdio.h>

#include <algorithm>
#include <utility>

#include "jsys/assertion.h"
#include "jsys/coop.h"

namespace Utils {

struct MemoryAllocator::Chunk {
  Chunk* next;
  char* end;
  // Ranks the chunks by when they joined. Addresses cannot serve for that, as the parent may place
  // a later chunk below an earlier one.
  std::size_t order;
};

namespace {

constexpr uintptr_t kAlign = 16;
constexpr uint32_t kBusyBit = MemHeadBase::kBusyBit;
constexpr uint32_t kBoundBit = MemHeadBase::kBoundBit;
constexpr uint32_t kListedBit = MemHeadBase::kListedBit;
constexpr uint32_t kSizeMask = MemHeadBase::kSizeMask;
constexpr int kColorShift = MemHeadBase::kColorShift;
constexpr std::size_t kMinBlockSize = 32;
constexpr std::size_t kSmallLimit = 64;
// Block sizes are multiples of 16, so a surplus of more than 65 is at least 80, enough for a free
// block of its own.
constexpr std::size_t kSplitSlack = 65;
// Makes 320 blocks of 32 bytes or 160 of 64.
constexpr std::size_t kRefillSize = 10240;
constexpr std::size_t kRefillMargin = 20;
// A free block that can hold its tree node and tail.
constexpr std::size_t kMinFreeBlock = 80;
// The chunk record and the word before the first head, and the end word.
constexpr std::size_t kChunkPrefix = 28;
constexpr std::size_t kChunkOverhead = 32;
constexpr unsigned int kGenericFailure = 0x80000000;
constexpr unsigned int kInvalidArgument = 0x80000003;
constexpr int kRefillWalks = 2;

[[noreturn]] void fail(const char* text, int line) { JfAssert__(text, __FILE__, line); }

char* bytes(const void* address) { return static_cast<char*>(const_cast<void*>(address)); }

std::size_t roundUp16(std::size_t size) { return (size + kAlign - 1) & ~(kAlign - 1); }

std::size_t blockSize(const MemHeadBase* head) { return head->sizeandcolor & kSizeMask; }
int colorBits(const MemHeadBase* head) { return static_cast<int>(head->sizeandcolor >> kColorShift); }
bool isBound(const MemHeadBase* head) { return (head->sizeandcolor & kBoundBit) != 0; }
// A neighbour's head may be a busy block that a thread of the process allocator is handing out or taking back
// without the lock; its busy bit stays set meanwhile.
bool isFree(const MemHeadBase* head) {
  return (__atomic_load_n(&head->sizeandcolor, __ATOMIC_RELAXED) & kBusyBit) == 0;
}

// The tail is the last word of the block, found through the size in the head, so the head must be
// right before the tail is touched.
MemHeadBase* tailOf(const MemHeadBase* head) {
  return reinterpret_cast<MemHeadBase*>(bytes(head) + blockSize(head) - 4);
}
MemHead* headAt(void* address) { return static_cast<MemHead*>(static_cast<MemHeadBase*>(address)); }
MemHead* headOf(const void* user) { return headAt(bytes(user) - 4); }
MemHead* following(const MemHeadBase* head) { return headAt(bytes(head) + blockSize(head)); }
// Heads lie 12 bytes past a multiple of 16, which puts the user's memory 4 bytes later on a
// 16-byte boundary.
void* userOf(const MemHeadBase* head) { return bytes(head) + 4; }
MemHead* headOfNode(WTreeNodeBase* node) { return headAt(reinterpret_cast<char*>(node) - 4); }

// The head is written first because tailOf reads the size from it. The tail gets the size and the
// busy bit but no colour or other flag, and the checks in _free and valid count on exactly that.
void setSize(MemHeadBase* head, std::size_t size, uint32_t flags) {
  head->sizeandcolor = static_cast<uint32_t>(size) | flags;
  tailOf(head)->sizeandcolor = static_cast<uint32_t>(size) | (flags & kBusyBit);
}

MemHead* firstHeadOf(void* chunk) { return headAt(bytes(chunk) + kChunkPrefix); }

// The lists and the refill walk of a small block's class: 0 for blocks of 32 to 63 bytes, 1 for 64.
int smallIndex(std::size_t size) { return size < kSmallLimit ? 0 : 1; }
// The least size of a block the refill walk of a small class refills from.
std::size_t refillMinimum(int index) { return (index == 0 ? kMinBlockSize : kSmallLimit) + kRefillMargin; }
int binaryOrder(std::size_t size) {
  int order = 0;
  while (size >>= 1) ++order;
  return order;
}

// Free blocks are ordered by size, then by address. A probe carries the bound bit and stands before every
// block of its size.
struct BlockKey {
  std::size_t size;
  uintptr_t address;
};

// The key lies right behind the tree node and the node right behind the 4-byte head, so stepping
// back over both finds the size. Address 0 puts a probe ahead of real blocks of equal size, so
// that a block of exactly that size still qualifies.
BlockKey keyOf(const void* key) {
  const char* node = static_cast<const char*>(key) - sizeof(WTreeNodeBase);
  const MemHeadBase* head = reinterpret_cast<const MemHeadBase*>(node - 4);
  return {blockSize(head), isBound(head) ? 0 : reinterpret_cast<uintptr_t>(head)};
}

// Negative when the other key belongs before the node's, positive when it belongs after.
int compareBlocks(const void* nodeKey, const void* otherKey) {
  const BlockKey node = keyOf(nodeKey);
  const BlockKey other = keyOf(otherKey);
  if (other.size != node.size) return other.size < node.size ? -1 : 1;
  if (other.address != node.address) return other.address < node.address ? -1 : 1;
  return 0;
}

// Laid out like the start of a free block: 12 bytes of padding put the node at offset 16, directly
// behind its head word, where keyOf expects it.
struct alignas(16) Probe {
  uint32_t padding[3];
  MemHeadBase head;
  WTreeNodeBase node;
  uint32_t color;

  explicit Probe(std::size_t size) : padding(), head{static_cast<uint32_t>(size) | kBoundBit}, node(), color(0) {}
  WTreeNodeBase* probeNode() { return static_cast<MemHead*>(&head)->node(); }
};

void printSizes(const WTreeNodeBase* node) {
  if (!node) return;
  printSizes(node->left_);
  printf("%zu ", blockSize(headOfNode(const_cast<WTreeNodeBase*>(node))));
  printSizes(node->right_);
}

}  // namespace

MemoryAllocator::MemoryAllocator(Allocator* parent)
    : parent_(parent),
      root_(),
      waiting_(nullptr),
      start_(nullptr),
      end_(nullptr),
      free_(0),
      allocated_(0),
      tryHard_(false),
      colorKey_(-1),
      colorAllocated_(),
      colorFree_(),
      gapped_(false),
      refillWalks_() {
  static_assert(sizeof(Chunk) <= kChunkPrefix - 4, "the chunk record ends before the word ahead of its blocks");
}

// The next pointer is read before the chunk goes back, as the record lies inside the chunk itself.
MemoryAllocator::~MemoryAllocator() {
  if (colorKey_ >= 0) JIF_FreeTLSCoop(colorKey_);
  Chunk* chunk = firstChunk();
  while (chunk) {
    Chunk* const next = chunk->next;
    parent_->free(chunk);
    chunk = next;
  }
}

// To be run before the first allocation, as it zeroes the counters and empties the small lists. It
// also creates the key for the default colour: until then defaultColor gives 0 and setDefaultColor
// fails.
void MemoryAllocator::init() {
  free_ = 0;
  allocated_ = 0;
  for (SmallBlockLists& lists : small_) lists.clear();
  for (int color = 0; color < kColors; ++color) {
    colorAllocated_[color] = 0;
    colorFree_[color] = 0;
  }
  tryHard_ = true;
  colorKey_ = JIF_AllocateTLSCoop();
}

// Allocation.

void* MemoryAllocator::alloc(std::size_t size) { return _alloc(size, defaultColor()); }

void* MemoryAllocator::alloc(std::size_t size, int color) { return _alloc(size, color); }

void* MemoryAllocator::_alloc(std::size_t size, int color) {
  if (size > kMaxRequest) return nullptr;
  // The 8 bytes are head and tail. A request of 20 becomes 28 and so a block of 32; 100 becomes
  // 108 and so 112; 0 gets the smallest block, 32. The limit tested above keeps the sum from
  // overflowing.
  std::size_t blockBytes = roundUp16(size + 8);
  if (blockBytes < kMinBlockSize) blockBytes = kMinBlockSize;
  MemHead* head = nullptr;
  if (blockBytes <= kSmallLimit) {
    // Just two small classes exist, so a request of 40, which rounds to 48, gets a block of 64.
    blockBytes = blockBytes <= kMinBlockSize ? kMinBlockSize : kSmallLimit;
    head = allocSmall(blockBytes);
  }
  if (!head) {
    head = allocCandidate(blockBytes);
    if (!head) return nullptr;
    splitBlock(head, blockBytes);
  }
  // Uses the size in the head, not the one asked for: a surplus too small to split stays with the
  // block. Asked for 112, a block of 160 is kept whole, since 160 is not above 112 + 65.
  markBusy(head, blockSize(head), color & (kColors - 1));
  void* const user = userOf(head);
  if ((reinterpret_cast<uintptr_t>(user) & (kAlign - 1)) != 0) fail("((unsigned int)mem & (ALIGN - 1)) == 0", 388);
  return user;
}

void MemoryAllocator::markBusy(MemHead* head, std::size_t blockBytes, int color) {
  setSize(head, blockBytes, kBusyBit | static_cast<uint32_t>(color) << kColorShift);
  allocated_ += blockBytes;
  colorAllocated_[color] += blockBytes;
}

MemHead* MemoryAllocator::allocSmall(std::size_t classSize) {
  const int index = smallIndex(classSize);
  if (small_[index].empty()) refillSmall(classSize);
  MemHead* const head = small_[index].pop();
  if (!head) return nullptr;
  // The size comes from the block, as the last one cut from a region can be larger than its class.
  const std::size_t blockBytes = blockSize(head);
  free_ -= blockBytes;
  colorFree_[colorBits(head)] -= blockBytes;
  return head;
}

// Prefers the earliest suitable free block in the arena and cuts a fresh region only if the walk
// finds none. If both fail the list stays empty, and _alloc then tries the tree for the single
// block.
void MemoryAllocator::refillSmall(std::size_t classSize) {
  MemHead* region = firstFreeBlock(classSize);
  if (region) {
    removeMe(region);
  } else {
    region = allocCandidate(kRefillSize);
    if (!region) return;
  }
  splitBlock(region, kRefillSize);
  // Read now because carve overwrites the region's head with the size of its first small block,
  // while the walks must still be moved past the whole region.
  const std::size_t regionBytes = blockSize(region);
  MemHead* chain = nullptr;
  carve(region, classSize, &chain);
  listCarved(chain, smallIndex(classSize));
  passCarvedRegion(region, regionBytes);
}

// The blocks freed before the walk's place are the only candidates ahead of it.
MemHead* MemoryAllocator::firstFreeBlock(std::size_t classSize) {
  RefillWalk& walk = refillWalks_[smallIndex(classSize)];
  if (walk.freedCount == 0) return walkForFreeBlock(walk, classSize + kRefillMargin);
  const Place* earliest = &walk.freed[0];
  for (int i = 1; i < walk.freedCount; ++i) {
    if (precedes(walk.freed[i], *earliest)) earliest = &walk.freed[i];
  }
  return earliest->head;
}

// Goes on from where the walk stopped; it stops at the block found, which stays a head until it is carved.
MemHead* MemoryAllocator::walkForFreeBlock(RefillWalk& walk, std::size_t minimumSize) {
  // A reference, so the walk keeps its place between calls. At the end of the last chunk it waits
  // on the end word and goes on when a new chunk is linked.
  Place& from = walk.from;
  if (!from.chunk) {
    Chunk* const first = firstChunk();
    if (!first) return nullptr;
    from = {first, firstHeadOf(first)};
  }
  for (;;) {
    for (; !isBound(from.head); from.head = following(from.head)) {
      if (isFree(from.head) && blockSize(from.head) >= minimumSize) return from.head;
    }
    Chunk* const next = from.chunk->next;
    if (!next) return nullptr;
    from = {next, firstHeadOf(next)};
  }
}

// Keeps both walks correct when a block becomes free. A walk not yet started, or one that has
// still to reach the block, will meet it anyway. A block behind the walk's place is noted if it is
// large enough for that class.
void MemoryAllocator::noteFreeBlock(MemHead* head) {
  Place place{nullptr, head};
  char* const start = bytes(head);
  const std::size_t freeBytes = blockSize(head);
  for (int index = 0; index < kRefillWalks; ++index) {
    RefillWalk& walk = refillWalks_[index];
    Place& from = walk.from;
    if (!from.chunk) continue;
    if (start >= reinterpret_cast<char*>(from.chunk) && start < from.chunk->end) {
      if (start >= bytes(from.head)) continue;
      // A merge swallowed the head the walk stopped at.
      if (bytes(from.head) < start + freeBytes) {
        from.head = head;
        continue;
      }
      if (freeBytes < refillMinimum(index)) continue;
      place.chunk = from.chunk;
    } else {
      if (freeBytes < refillMinimum(index)) continue;
      // The chunk search is linear, so it is made just when needed and its result serves the
      // second walk too.
      if (!place.chunk) place.chunk = chunkOf(head);
      if (place.chunk->order > from.chunk->order) continue;
    }
    noteFreeBlockBefore(walk, place);
  }
}

// With the table full, the latest of all the places, the new one included, becomes the walk's
// position and the earlier ones stay noted. Blocks between it and the old position are found again
// by walking, so none is lost.
void MemoryAllocator::noteFreeBlockBefore(RefillWalk& walk, Place place) {
  if (walk.freedCount < RefillWalk::kFreedPlaces) {
    walk.freed[walk.freedCount++] = place;
    return;
  }
  Place* latest = &walk.freed[0];
  for (int i = 1; i < walk.freedCount; ++i) {
    if (precedes(*latest, walk.freed[i])) latest = &walk.freed[i];
  }
  if (precedes(place, *latest)) std::swap(place, *latest);
  walk.from = place;
}

// Called when a block leaves the tree or the waiting list; a place left behind would offer memory
// that is in use. A walk notes a block once, and the order of the places does not matter, so the
// last one fills the gap.
void MemoryAllocator::forgetFreeBlock(const MemHead* head) {
  for (RefillWalk& walk : refillWalks_) {
    for (int i = 0; i < walk.freedCount; ++i) {
      if (walk.freed[i].head == head) {
        walk.freed[i] = walk.freed[--walk.freedCount];
        break;
      }
    }
  }
}

// A walk standing at the region steps over all its small blocks at once instead of passing them
// one by one.
void MemoryAllocator::passCarvedRegion(const MemHead* region, std::size_t regionBytes) {
  for (RefillWalk& walk : refillWalks_) {
    if (walk.from.head == region) walk.from.head = headAt(bytes(region) + regionBytes);
  }
}

bool MemoryAllocator::precedes(const Place& place, const Place& other) {
  if (place.chunk != other.chunk) return place.chunk->order < other.chunk->order;
  return bytes(place.head) < bytes(other.head);
}

// Cuts the region into blocks of the class, the last one taking what is left over, and puts them on the
// list lowest first, as free blocks of colour 0.
std::size_t MemoryAllocator::carve(MemHead* region, std::size_t classSize, MemHead** list) {
  const std::size_t regionBytes = blockSize(region);
  // A region of 240 bytes cut for class 64 gives 240 / 64 = 3 blocks of 64, 64 and 240 - 128 = 112
  // bytes. The largest part need not fit the class; when freed after use it goes to the tree by
  // its size.
  const std::size_t count = regionBytes / classSize;
  char* const base = reinterpret_cast<char*>(region);
  for (std::size_t i = count; i-- > 0;) {
    const std::size_t blockBytes = i + 1 == count ? regionBytes - i * classSize : classSize;
    MemHead* const block = headAt(base + i * classSize);
    // The busy bit keeps neighbours from merging with a block on a list, and the listed bit makes
    // busy() refuse it as not allocated.
    setSize(block, blockBytes, kBusyBit | kListedBit);
    *block->nextSmall() = *list;
    *list = block;
  }
  free_ += regionBytes;
  colorFree_[0] += regionBytes;
  return count;
}

// Returns how many blocks were chained, which can differ from count. A short list gives fewer. A
// region may give more: ten blocks of 32 need 320 bytes, but a free block of 384 is not split,
// since 384 is not above 320 + 65, and yields twelve.
std::size_t MemoryAllocator::takeListedBlocks(std::size_t blockBytes, std::size_t count, MemHead** first) {
  if (blockBytes <= kSmallLimit && !small_[smallIndex(blockBytes)].empty()) {
    return takeSmallBlocks(smallIndex(blockBytes), count, first);
  }
  const std::size_t regionBytes = blockBytes * count;
  MemHead* const region = allocCandidate(regionBytes);
  if (!region) return 0;
  splitBlock(region, regionBytes);
  *first = nullptr;
  return carve(region, blockBytes, first);
}

// The blocks become free bytes of colour 0, whatever colour they had on the list.
std::size_t MemoryAllocator::takeSmallBlocks(int index, std::size_t count, MemHead** first) {
  // Points at the place where the next block is to be written, so the chain keeps the order of the
  // list and ends in null even when nothing was taken.
  MemHead** link = first;
  std::size_t taken = 0;
  for (MemHead* head; taken < count && (head = small_[index].pop()) != nullptr; ++taken) {
    const std::size_t blockBytes = blockSize(head);
    colorFree_[colorBits(head)] -= blockBytes;
    colorFree_[0] += blockBytes;
    head->sizeandcolor = static_cast<uint32_t>(blockBytes) | kBusyBit | kListedBit;
    *link = head;
    link = head->nextSmall();
  }
  *link = nullptr;
  return taken;
}

// The chain turned around first, so that its lowest block goes on top.
void MemoryAllocator::listCarved(MemHead* chain, int index) {
  MemHead* reversed = nullptr;
  while (chain) {
    MemHead* const next = *chain->nextSmall();
    *chain->nextSmall() = reversed;
    reversed = chain;
    chain = next;
  }
  while (reversed) {
    MemHead* const next = *reversed->nextSmall();
    small_[index].push(reversed);
    reversed = next;
  }
}

// A run goes into the free tree once, with one merge at each of its ends, instead of once per block. Small
// blocks go to their lists one by one, so that each keeps its class.
void MemoryAllocator::freeListedBlocks(MemHead** blocks, std::size_t count) {
  // Pointers in address order bring adjacent blocks side by side, which the run search below
  // needs. The caller's array is rearranged.
  std::sort(blocks, blocks + count);
  std::size_t first = 0;
  while (first < count) {
    MemHead* const head = blocks[first];
    std::size_t runBytes = blockSize(head);
    std::size_t next = first + 1;
    if (runBytes > kSmallLimit) {
      while (next < count && blocks[next] == following(blocks[next - 1]) &&
             runBytes + blockSize(blocks[next]) <= kMaxBlockSize) {
        runBytes += blockSize(blocks[next]);
        ++next;
      }
    }
    // Clears the listed bit of the first head and gives it the size of the whole run; _free
    // refuses a block that is still listed.
    setSize(head, runBytes, kBusyBit);
    // Listed blocks count as free, but _free subtracts from the allocated bytes. Without this move
    // first, those counters would drop below what was added and wrap.
    countListedBytes(0, static_cast<std::ptrdiff_t>(runBytes));
    _free(head);
    first = next;
  }
}

// Moves bytes from free to allocated, or back if negative. The conversion to unsigned wraps, so
// -64 lowers the allocated counts by 64 and raises the free ones by 64.
void MemoryAllocator::countListedBytes(int color, std::ptrdiff_t bytes) {
  const std::size_t delta = static_cast<std::size_t>(bytes);
  colorAllocated_[color] += delta;
  allocated_ += delta;
  colorFree_[0] -= delta;
  free_ -= delta;
}

MemHead* MemoryAllocator::allocCandidate(std::size_t blockBytes) {
  Probe probe(blockBytes);
  // Blocks just freed are still on the waiting list, where the tree search would miss them.
  sortWaitingBlocks();
  WTreeNodeBase* node = root_.removesup(probe.probeNode(), compareBlocks);
  if (!node) {
    if (!grow(blockBytes)) return nullptr;
    // grow puts its new blocks on the waiting list, so they must be sorted in before the second
    // search.
    sortWaitingBlocks();
    node = root_.removesup(probe.probeNode(), compareBlocks);
    if (!node) return nullptr;
  }
  MemHead* const head = headOfNode(node);
  free_ -= blockSize(head);
  colorFree_[*head->lastColor()] -= blockSize(head);
  forgetFreeBlock(head);
  return head;
}

// Expects a block already taken out of the tree and the free counts. The rest goes back through
// freeLoser, which adds its bytes again and hands it the colour of the whole. A block of 320 split
// for 112 leaves 208 free.
void MemoryAllocator::splitBlock(MemHead* head, std::size_t blockBytes) {
  const std::size_t total = blockSize(head);
  if (total <= blockBytes + kSplitSlack) return;
  const uint32_t lastColor = *head->lastColor();
  setSize(head, blockBytes, 0);
  MemHead* const rest = following(head);
  setSize(rest, total - blockBytes, 0);
  *rest->lastColor() = lastColor;
  freeLoser(rest);
}

bool MemoryAllocator::grow(std::size_t blockBytes) {
  if (!parent_) fail("parent_", 305);
  // A block of 112 asks the parent for 144. Smaller blocks are raised to 80 so that the new free
  // block can hold its node.
  const std::size_t request = (blockBytes < kMinFreeBlock ? kMinFreeBlock : blockBytes) + kChunkOverhead;
  void* const candidate = parent_->alloc(request);
  if (!candidate) return false;
  if ((reinterpret_cast<uintptr_t>(candidate) & (kAlign - 1)) != 0) {
    fail("((unsigned long)candidate & (ALIGN - 1)) == 0", 314);
  }
  // The parent may have given more than was asked, and the surplus is used down to a multiple of
  // 16. A parent that reports less than the request gets the chunk back.
  const std::size_t chunkBytes = parent_->size(candidate) & ~(kAlign - 1);
  if (chunkBytes < request) {
    parent_->free(candidate);
    return false;
  }
  appendChunk(candidate, chunkBytes);
  return true;
}

// The chunk joins the arena, then its blocks become free blocks of at most the largest block size.
void MemoryAllocator::appendChunk(void* memory, std::size_t chunkBytes) {
  char* const base = static_cast<char*>(memory);
  Chunk* const chunk = reinterpret_cast<Chunk*>(base);
  chunk->next = nullptr;
  chunk->end = base + chunkBytes;
  chunk->order = 0;
  // coalesce reads this word as the tail of a block before the first one. Its busy bit stops a
  // merge into the chunk record.
  reinterpret_cast<MemHeadBase*>(base + kChunkPrefix - 4)->sizeandcolor = kBusyBit | kBoundBit;
  MemHeadBase* const endWord = reinterpret_cast<MemHeadBase*>(base + chunkBytes - 4);
  // Stops merging at the upper end, and its bound bit ends the walks over the chunk's blocks.
  endWord->sizeandcolor = kBusyBit | kBoundBit;
  if (!start_) {
    start_ = firstHeadOf(base);
  } else {
    Chunk* const last = lastChunk();
    last->next = chunk;
    chunk->order = last->order + 1;
    // While chunks follow one another without gaps, contains can do with a single range test;
    // after the first gap it searches the chunks.
    if (last->end != base) gapped_ = true;
  }
  end_ = endWord;
  if (!gapped_) {
    const char* const arena = reinterpret_cast<char*>(firstChunk());
    for (SmallBlockLists& lists : small_) lists.cover(arena, static_cast<std::size_t>(base + chunkBytes - arena));
  }

  char* block = base + kChunkPrefix;
  std::size_t left = chunkBytes - kChunkOverhead;
  while (left > 0) {
    std::size_t piece = left < kMaxBlockSize ? left : kMaxBlockSize;
    // A remainder under 80 bytes could not be a free block, so this piece gives up 80: with 48
    // bytes over the largest size, the pieces are the largest size less 80, and then 128.
    if (left - piece != 0 && left - piece < kMinFreeBlock) piece -= kMinFreeBlock;
    MemHead* const head = headAt(block);
    setSize(head, piece, 0);
    *head->lastColor() = 0;
    freeLoser(head);
    block += piece;
    left -= piece;
  }
}

MemoryAllocator::Chunk* MemoryAllocator::firstChunk() const {
  return start_ ? reinterpret_cast<Chunk*>(bytes(start_) - kChunkPrefix) : nullptr;
}

MemoryAllocator::Chunk* MemoryAllocator::lastChunk() const {
  Chunk* chunk = firstChunk();
  while (chunk && chunk->next) chunk = chunk->next;
  return chunk;
}

bool MemoryAllocator::contains(const void* address) const {
  const char* const at = static_cast<const char*>(address);
  Chunk* const first = firstChunk();
  if (!first) return false;
  // The 4 added bytes take in the end word itself.
  if (!gapped_) return at >= reinterpret_cast<char*>(first) && at < bytes(end_) + 4;
  return chunkOf(address) != nullptr;
}

MemoryAllocator::Chunk* MemoryAllocator::chunkOf(const void* address) const {
  const char* const at = static_cast<const char*>(address);
  for (Chunk* chunk = firstChunk(); chunk; chunk = chunk->next) {
    if (at >= reinterpret_cast<char*>(chunk) && at < chunk->end) return chunk;
  }
  return nullptr;
}

// Freeing.

void MemoryAllocator::free(void* block) {
  if (block) _free(headOf(block));
}

void MemoryAllocator::_free(MemHead* head) {
  // Stops a second free of the same block, whether it now lies in the tree or on a small list.
  if (!busy(head)) fail("busy(h)", 397);
  const std::size_t blockBytes = blockSize(head);
  const int color = colorBits(head);
  allocated_ -= blockBytes;
  colorAllocated_[color] -= blockBytes;
  if (blockBytes <= kSmallLimit) {
    freeSmall(head);
    return;
  }
  // The tail of an allocated block holds its size plus the busy bit. Writing beyond the end of the
  // user's memory hits this word first, so a mismatch shows such an overrun.
  if (blockBytes + 1 != tailOf(head)->sizeandcolor) fail("s+1 == TAIL(h)->size", 427);
  MemHead* const merged = coalesce(head);
  *merged->lastColor() = static_cast<uint32_t>(color);
  freeLoser(merged);
}

// Merges with a free neighbour on either side unless the sum would outgrow the size field. Freeing
// 96 bytes between free blocks of 80 and 160 gives one of 336. The neighbours are removed before
// any size changes, because the tree finds them by their size.
MemHead* MemoryAllocator::coalesce(MemHead* head) {
  MemHead* start = head;
  std::size_t total = blockSize(head);
  MemHead* const next = following(head);
  if (isFree(next) && total + blockSize(next) <= kMaxBlockSize) {
    removeMe(next);
    total += blockSize(next);
  }
  // The word before the head is the tail of the previous block; its size leads back to that
  // block's head.
  const MemHeadBase* const previousTail = reinterpret_cast<MemHeadBase*>(bytes(head) - 4);
  const std::size_t previousBytes = blockSize(previousTail);
  if (isFree(previousTail) && total + previousBytes <= kMaxBlockSize) {
    start = headAt(bytes(head) - previousBytes);
    removeMe(start);
    total += previousBytes;
  }
  setSize(start, total, 0);
  return start;
}

void MemoryAllocator::freeSmall(MemHead* head) {
  const std::size_t blockBytes = blockSize(head);
  const int color = colorBits(head);
  // The busy bit and the colour stay in the head: the first keeps neighbours from merging with the
  // block, the second tells allocSmall which colour's free bytes to reduce.
  head->sizeandcolor |= kListedBit;
  small_[smallIndex(blockBytes)].push(head);
  free_ += blockBytes;
  colorFree_[color] += blockBytes;
}

// Puts the block on the waiting list instead of into the tree, so one that is merged again soon
// costs no tree work. left_ and right_ serve as links to the previous and next entry, and a weight
// of 0 marks the node as waiting.
void MemoryAllocator::freeLoser(MemHead* head) {
  WTreeNodeBase* const node = head->node();
  node->weight_ = 0;
  node->left_ = nullptr;
  node->right_ = waiting_;
  if (waiting_) waiting_->left_ = node;
  waiting_ = node;
  free_ += blockSize(head);
  colorFree_[*head->lastColor()] += blockSize(head);
  noteFreeBlock(head);
}

void MemoryAllocator::removeMe(MemHead* head) {
  WTreeNodeBase* const node = head->node();
  // The weight tells the two places apart: 0 means the waiting list, which is unlinked by hand,
  // anything else the tree. The block's size must still be the one it was inserted with.
  if (node->weight_ == 0) {
    if (node->left_) {
      node->left_->right_ = node->right_;
    } else {
      waiting_ = node->right_;
    }
    if (node->right_) node->right_->left_ = node->left_;
  } else {
    WTreeNodeBase* const removed = root_.remove(node, compareBlocks);
    if (removed != node) {
      printTreeSizes();
      if (!removed) fail("0", 530);
      fail("n != h", 520);
    }
  }
  free_ -= blockSize(head);
  colorFree_[*head->lastColor()] -= blockSize(head);
  forgetFreeBlock(head);
}

void MemoryAllocator::sortWaitingBlocks() {
  while (WTreeNodeBase* const node = waiting_) {
    waiting_ = node->right_;
    if (!root_.insert(node, compareBlocks)) fail("0", 530);
  }
}

void MemoryAllocator::printTreeSizes() {
  sortWaitingBlocks();
  printSizes(root_.top());
  fflush(stdout);
}

bool MemoryAllocator::busy(const MemHeadBase* head) {
  // True just for a block in a user's hands: blocks on small lists and the words at chunk borders
  // have the busy bit too, but also the listed or bound bit.
  return (head->sizeandcolor & (kBusyBit | kBoundBit | kListedBit)) == kBusyBit;
}

void MemoryAllocator::setBusy(MemHeadBase* head) { head->sizeandcolor |= kBusyBit; }

void MemoryAllocator::resetBusy(MemHeadBase* head) { head->sizeandcolor &= ~kBusyBit; }

// Queries.

MemHead* MemoryAllocator::busyHead(const void* block) const {
  if (!block || (reinterpret_cast<uintptr_t>(block) & (kAlign - 1)) != 0 || !contains(bytes(block) - 4)) {
    return nullptr;
  }
  MemHead* const head = headOf(block);
  return busy(head) ? head : nullptr;
}

std::size_t MemoryAllocator::size(const void* block) {
  const MemHead* const head = busyHead(block);
  // The bytes the user may fill, which can exceed the request: 20 bytes asked for give a block of
  // 32 and a size of 24.
  return head ? blockSize(head) - 8 : 0;
}

int MemoryAllocator::color(const void* block) {
  const MemHead* const head = busyHead(block);
  return head ? colorBits(head) : 0;
}

bool MemoryAllocator::valid(const void* block) {
  const MemHead* const head = busyHead(block);
  return head && tailOf(head)->sizeandcolor == blockSize(head) + 1;
}

// A block can be coloured once, from 0 to another colour. The bits are merged in with an or, which
// would mix two colours if the old one were not 0.
unsigned int MemoryAllocator::setColor(void* block, int color) {
  MemHead* const head = busyHead(block);
  const int newColor = color & (kColors - 1);
  if (!head || newColor == 0 || colorBits(head) != 0) return kInvalidArgument;
  const std::size_t blockBytes = blockSize(head);
  head->sizeandcolor |= static_cast<uint32_t>(newColor) << kColorShift;
  colorAllocated_[0] -= blockBytes;
  colorAllocated_[newColor] += blockBytes;
  return 0;
}

std::size_t MemoryAllocator::allocatedMemory() { return allocated_; }

std::size_t MemoryAllocator::internalFree() { return free_; }

unsigned int MemoryAllocator::setDefaultColor(int color, int* previous) {
  // Filled in even when the call then fails for lack of a key, so a later restore has a defined
  // value.
  if (previous) *previous = defaultColor();
  if (colorKey_ < 0) return kGenericFailure;
  JIF_SetTLSCoop(colorKey_, reinterpret_cast<void*>(static_cast<intptr_t>(color)));
  return 0;
}

int MemoryAllocator::defaultColor() {
  if (colorKey_ < 0) return 0;
  return static_cast<int>(reinterpret_cast<intptr_t>(JIF_GetTLSCoop(colorKey_)));
}

std::size_t MemoryAllocator::allocatedColorMemory(int color) { return colorAllocated_[color & (kColors - 1)]; }

std::size_t MemoryAllocator::freeColorMemory(int color) { return colorFree_[color & (kColors - 1)]; }

void MemoryAllocator::adjustColorMemory(int color, std::ptrdiff_t delta) {
  colorAllocated_[color & (kColors - 1)] += static_cast<std::size_t>(delta);
}

// Walks.

void* MemoryAllocator::firstBlock() { return start_ ? userOf(start_) : nullptr; }

// Visits blocks in use and free ones alike. At the end word it looks for the chunk holding that
// word and goes on with the first user address of the next chunk, 32 bytes from its start.
void* MemoryAllocator::nextBlock(void* block) {
  const MemHead* const head = headOf(block);
  MemHead* const next = following(head);
  if (!isBound(next)) return userOf(next);
  for (Chunk* chunk = firstChunk(); chunk; chunk = chunk->next) {
    if (bytes(next) < chunk->end && bytes(next) >= reinterpret_cast<char*>(chunk)) {
      return chunk->next ? reinterpret_cast<char*>(chunk->next) + kChunkPrefix + 4 : nullptr;
    }
  }
  return nullptr;
}

void MemoryAllocator::checkArena() {
  for (Chunk* chunk = firstChunk(); chunk; chunk = chunk->next) {
    for (MemHead* head = headAt(reinterpret_cast<char*>(chunk) + kChunkPrefix); !isBound(head);
         head = following(head)) {
      const std::size_t blockBytes = blockSize(head);
      // The least size also guarantees progress: a damaged head with size 0 would hold the walk in
      // place for ever.
      if (blockBytes < kMinBlockSize || bytes(head) + blockBytes > chunk->end - 4 ||
          blockBytes != (tailOf(head)->sizeandcolor & ~kBusyBit)) {
        fail("size == (t->size & ~1)", 748);
      }
    }
  }
}

// Groups blocks by the power of two below their size, so 32 to 63 bytes fall in row 5 and 64 to
// 127 in row 6. Blocks on the small lists appear as free, since busy() refuses them.
void MemoryAllocator::report() {
  struct Row {
    std::size_t count;
    std::size_t used;
    std::size_t free;
    std::size_t biggest;
  };
  Row rows[27] = {};
  for (void* block = firstBlock(); block; block = nextBlock(block)) {
    const MemHead* const head = headOf(block);
    const std::size_t blockBytes = blockSize(head);
    Row& row = rows[binaryOrder(blockBytes)];
    ++row.count;
    (busy(head) ? row.used : row.free) += blockBytes;
    if (blockBytes > row.biggest) row.biggest = blockBytes;
  }
  printf("Arenas: \n");
  printf("Arena Count  Used       Free Biggest\n");
  for (int order = 0; order < 27; ++order) {
    const Row& row = rows[order];
    if (row.count) printf("%5d %6zu %7zu %7zu %zu\n", order, row.count, row.used, row.free, row.biggest);
  }
  printf("%zuk used + %zuk (free) = %zuk\n", allocated_ / 1024, free_ / 1024, (allocated_ + free_) / 1024);
  fflush(stdout);
}

// Colour scopes.

MemoryColor::MemoryColor(int color) : lastColor_(0) { Allocator::theAllocator()->setDefaultColor(color, &lastColor_); }

// Restores the colour found at construction, so nested scopes must end in reverse order. After an
// earlier reset it sets that same colour once more.
MemoryColor::~MemoryColor() { reset(); }

void MemoryColor::reset() { Allocator::theAllocator()->setDefaultColor(lastColor_, nullptr); }

}  // namespace Utils
