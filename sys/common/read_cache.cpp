// The read cache: range lists, read buffers and the arena. The arena has two halves that consecutive blocks
// alternate between, each filled from its start and wrapped round when the next block does not fit; a new
// block takes the place of every older block it overlaps, once no read in flight still fills that place.
#include "common/read_cache.h"

#include <stdlib.h>
#include <string.h>

#include "common/coop_reads.h"
#include "jsys/assertion.h"

namespace jsys {

// One block of the arena and the buffer whose data it holds.
struct ArenaBlock {
  ArenaBlock* next;
  unsigned char* address;
  uint32_t size;
  // drop reaches into this buffer to remove its ranges, so a buffer has to give up its blocks
  // before its memory goes away. One buffer may own several blocks: its block field names the
  // newest, while the older ones still serve cached ranges.
  JIF_ReadBuffer* owner;
  // The read that fills the block has not ended.
  bool inFlight;
};

namespace {

constexpr uint32_t kHalfSize = kReadCacheSize / 2;

alignas(kReadCacheAlignment) unsigned char arenaMemory[kReadCacheSize];

struct Arena {
  // The offsets of the next block in each half.
  uint32_t cursor[2] = {0, kHalfSize};
  int currentHalf = 0;
  // The blocks, sorted by address.
  ArenaBlock* blocks = nullptr;

  ArenaBlock* allocate(uint32_t size, JIF_ReadBuffer* owner);
  void dropBlocksOf(const JIF_ReadBuffer* owner);

private:
  unsigned char* place(uint32_t size);
  void insert(ArenaBlock* block);
  bool overlapsReadInFlight(const ArenaBlock* block) const;
  void dropOverlapping(const ArenaBlock* block);
  static void drop(ArenaBlock* block);
};

Arena arena;

bool overlap(const ArenaBlock* a, const ArenaBlock* b) {
  // Both ends are exclusive, so blocks that merely touch, such as 0 to 100 and 100 to 200, do not
  // overlap.
  return a->address < b->address + b->size && b->address < a->address + a->size;
}

// Only picks the place and does not look at what lies there; allocate deals with that. If the
// first half has 100 bytes left and 200 are asked for, the block goes to offset 0 and the cursor
// to 200. Starts stay aligned only as long as sizes are multiples of the alignment.
unsigned char* Arena::place(uint32_t size) {
  const int half = currentHalf;
  currentHalf ^= 1;
  const uint32_t halfStart = half * kHalfSize;
  uint32_t start = cursor[half];
  if (start + size > halfStart + kHalfSize) start = halfStart;
  cursor[half] = start + size;
  return arenaMemory + start;
}

void Arena::insert(ArenaBlock* block) {
  ArenaBlock** link = &blocks;
  while (*link && (*link)->address < block->address) link = &(*link)->next;
  block->next = *link;
  *link = block;
}

bool Arena::overlapsReadInFlight(const ArenaBlock* block) const {
  for (const ArenaBlock* other = blocks; other; other = other->next) {
    if (other != block && other->inFlight && overlap(other, block)) return true;
  }
  return false;
}

// The caller has already unlinked the block. Its ranges go first, since lookUp would otherwise
// hand out bytes that the new block overwrites.
void Arena::drop(ArenaBlock* block) {
  JIF_ReadBuffer* const owner = block->owner;
  owner->ranges.removeWithin(block->address, block->size);
  // If the buffer has since moved on to another block, its current data is not affected.
  if (owner->block == block) owner->forgetBlock();
  free(block);
}

void Arena::dropOverlapping(const ArenaBlock* block) {
  for (ArenaBlock** link = &blocks; *link;) {
    ArenaBlock* const other = *link;
    if (other != block && overlap(other, block)) {
      *link = other->next;
      drop(other);
    } else {
      link = &other->next;
    }
  }
}

ArenaBlock* Arena::allocate(uint32_t size, JIF_ReadBuffer* owner) {
  // A block never spans both halves, so half the arena is the largest size.
  JF_ASSERT(size <= kHalfSize);
  ArenaBlock* const block = static_cast<ArenaBlock*>(malloc(sizeof(ArenaBlock)));
  if (!block) return nullptr;
  block->address = place(size);
  block->size = size;
  block->owner = owner;
  block->inFlight = true;
  // Recorded at once, so that blocks placed while this one waits wait for it in their turn.
  insert(block);
  while (overlapsReadInFlight(block)) yieldForRead();
  // No read is filling the place any more, so the older blocks can go before the caller starts its
  // own read into it.
  dropOverlapping(block);
  return block;
}

// Leaves the ranges alone, unlike drop; destroy clears them all right afterwards.
void Arena::dropBlocksOf(const JIF_ReadBuffer* owner) {
  for (ArenaBlock** link = &blocks; *link;) {
    ArenaBlock* const block = *link;
    if (block->owner == owner) {
      *link = block->next;
      free(block);
    } else {
      link = &block->next;
    }
  }
}

void* alignedMemory(uint32_t size) {
  void* memory = nullptr;
  // Memory from posix_memalign is released with plain free, as the buffer does with its private
  // data.
  return posix_memalign(&memory, kReadCacheAlignment, size) == 0 ? memory : nullptr;
}

}  // namespace

void RangeList::append(uint32_t offset, uint32_t length, unsigned char* address) {
  CachedRange* const range = static_cast<CachedRange*>(malloc(sizeof(CachedRange)));
  // Out of memory only costs the cache entry; the buffer's own offset and valid still describe the
  // data.
  if (!range) return;
  *range = CachedRange{nullptr, offset, length, address};
  if (tail) {
    tail->next = range;
  } else {
    head = range;
  }
  tail = range;
}

void RangeList::removeWithin(const unsigned char* start, uint32_t size) {
  CachedRange* previous = nullptr;
  for (CachedRange* range = head; range;) {
    CachedRange* const next = range->next;
    // A range is judged by its first byte alone, which is enough because finishRead records ranges
    // that start at their block's address.
    if (range->address >= start && range->address < start + size) {
      (previous ? previous->next : head) = next;
      // append writes through tail, so it must not keep pointing at a freed range.
      if (tail == range) tail = previous;
      free(range);
    } else {
      previous = range;
    }
    range = next;
  }
}

void RangeList::clear() {
  while (head) {
    CachedRange* const next = head->next;
    free(head);
    head = next;
  }
  tail = nullptr;
}

// Prefers a range that covers all that is wanted and otherwise reports the last one that contains
// the offset. With ranges 0 to 100 and 50 to 250, offset 60 and 100 wanted, the first offers 40
// and the second 190, so the second is used.
bool RangeList::find(uint32_t offset, uint32_t wanted, const unsigned char** address, uint32_t* available) const {
  bool found = false;
  for (const CachedRange* range = head; range; range = range->next) {
    // Subtracting after the first test avoids the wrap that offset plus length could have near the
    // top of 32 bits.
    if (offset < range->offset || offset - range->offset >= range->length) continue;
    found = true;
    *address = range->address + (offset - range->offset);
    *available = range->length - (offset - range->offset);
    if (*available >= wanted) break;
  }
  return found;
}

}  // namespace jsys

void JIF_ReadBuffer::init(jsys::ReadHost* owner) {
  // Overwrites every pointer without freeing anything, so a buffer that has been in use goes
  // through destroy first.
  memset(this, 0, sizeof *this);
  host = owner;
}

void JIF_ReadBuffer::destroy() {
  // Shared data lies inside the arena and must not reach free.
  if (!shared) free(data);
  jsys::arena.dropBlocksOf(this);
  ranges.clear();
  data = nullptr;
  block = nullptr;
}

bool JIF_ReadBuffer::makePrivate(uint32_t newSize) {
  if (!shared && data && size == newSize) return true;
  // Allocated before the old memory is released, so a failure leaves the buffer as it was.
  void* const memory = jsys::alignedMemory(newSize);
  if (!memory) return false;
  if (!shared) free(data);
  data = static_cast<unsigned char*>(memory);
  size = newSize;
  shared = false;
  block = nullptr;
  return true;
}

bool JIF_ReadBuffer::takeArenaBlock(uint32_t newSize) {
  jsys::ArenaBlock* const taken = jsys::arena.allocate(newSize, this);
  if (!taken) return false;
  // allocate may have dropped this buffer's own earlier block. forgetBlock then left data null and
  // shared false, and free ignores the null.
  if (!shared) free(data);
  data = taken->address;
  size = newSize;
  shared = true;
  block = taken;
  return true;
}

void JIF_ReadBuffer::finishRead(uint32_t dataOffset, int32_t validLength) {
  offset = dataOffset;
  valid = validLength;
  busy = false;
  // Private data is overwritten by the buffer's next read, so it is found through offset and valid
  // only and is not entered in the ranges.
  if (!shared) return;
  block->inFlight = false;
  // A failed or empty read adds no range.
  if (valid > 0) ranges.append(offset, static_cast<uint32_t>(valid), data);
}

void JIF_ReadBuffer::forgetBlock() {
  data = nullptr;
  size = 0;
  valid = 0;
  shared = false;
  block = nullptr;
}

// Returns how many bytes it found, which may be fewer than count, and 0 for a miss. A null
// destination only asks for that number. A pre-read never waits and looks only at the ranges.
uint32_t JIF_ReadBuffer::lookUp(uint32_t at, uint32_t count, unsigned char* destination, bool preRead) {
  const unsigned char* address = nullptr;
  uint32_t available = 0;
  if (!ranges.empty()) {
    for (;;) {
      if (ranges.find(at, count, &address, &available)) {
        const uint32_t copied = available < count ? available : count;
        if (destination) memcpy(destination, address, copied);
        return copied;
      }
      if (preRead) return 0;
      // While a read is running, its end may add the missing range, so the search is repeated
      // after each yield. With none running, only the buffer itself is left to try.
      if (!busy) break;
      jsys::yieldForRead();
    }
  } else if (preRead) {
    return 0;
  }
  host->acquire();
  uint32_t copied = 0;
  if (valid > 0 && at >= offset && at - offset < static_cast<uint32_t>(valid)) {
    // With offset 1000, valid 500, at 1200 and count 400, 300 bytes remain in the buffer and 300
    // are copied.
    const uint32_t inBuffer = static_cast<uint32_t>(valid) - (at - offset);
    copied = inBuffer < count ? inBuffer : count;
    if (destination) memcpy(destination, data + (at - offset), copied);
  }
  host->release();
  return copied;
}
