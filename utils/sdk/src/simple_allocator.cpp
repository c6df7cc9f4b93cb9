// Each heap block holds, in order: a word of the usable size (24 bits) and the colour (top 8 bits), padding,
// the address of the heap block in the word before the returned address (a multiple of 64), the user's
// bytes, and 0xdeaddead in its last word.
#include "jutils/simple_allocator.h"

#include <stdint.h>
#include <stdlib.h>

#include "jsys/assertion.h"

namespace Utils {

namespace {

// Room for the 8-byte address word, up to 56 bytes of alignment padding after a 16-aligned heap
// block, and the 4-byte end mark: 68 bytes at worst.
constexpr std::size_t kSpare = 72;
constexpr std::size_t kHeapGranule = 128;
constexpr uintptr_t kUserAlignment = 64;
constexpr uint32_t kSizeMask = 0xffffff;
constexpr int kColorShift = 24;
constexpr uint32_t kEndMark = 0xdeaddead;
constexpr unsigned int kGenericFailure = 0x80000000;

// Reads the word just before `block`, so it takes only a non-null address that alloc returned;
// callers test for null first.
char* heapBlockOf(const void* block) { return *reinterpret_cast<char* const*>(static_cast<const char*>(block) - 8); }
uint32_t* sizeWordOf(const void* block) { return reinterpret_cast<uint32_t*>(heapBlockOf(block)); }

}  // namespace

SimpleAllocator::SimpleAllocator() : allocated_(0), colorAllocated_(), color_(0) {}

void* SimpleAllocator::alloc(std::size_t size) { return alloc(size, color_); }

void* SimpleAllocator::alloc(std::size_t size, int color) {
  if (size > kMaxRequest) return nullptr;
  // Rounds up to whole granules: 100 bytes become 256, and a request of 0 still gets a block of
  // 128.
  const std::size_t heapBytes = (size + kSpare + kHeapGranule - 1) & ~(kHeapGranule - 1);
  char* const heap = static_cast<char*>(malloc(heapBytes));
  if (!heap) return nullptr;
  // Skipping 8 bytes before rounding up leaves room for the address word. As malloc aligns to 16,
  // the gap is at least 16 bytes, which keeps that word clear of the size word at the start.
  const uintptr_t first = reinterpret_cast<uintptr_t>(heap) + 8;
  char* const user = heap + (((first + kUserAlignment - 1) & ~(kUserAlignment - 1)) - reinterpret_cast<uintptr_t>(heap));
  const std::size_t ptrAdjust = static_cast<std::size_t>(user - heap);
  const std::size_t spareMem = heapBytes - size - sizeof(uint32_t);
  if (ptrAdjust > spareMem) JfAssert__("ptrAdjust <= spareMem", __FILE__, 73);
  // Counts from the user's address to the end of the heap block, end mark included: 256 - 64 = 192
  // when the heap block is itself a multiple of 64. It must fit in 24 bits, or it would spill into
  // the colour.
  const std::size_t usable = heapBytes - ptrAdjust;
  const uint32_t colorByte = static_cast<uint32_t>(color) & 0xff;
  *reinterpret_cast<uint32_t*>(heap) = static_cast<uint32_t>(usable) | colorByte << kColorShift;
  *reinterpret_cast<char**>(user - 8) = heap;
  *reinterpret_cast<uint32_t*>(heap + heapBytes - sizeof(uint32_t)) = kEndMark;
  allocated_ += usable;
  colorAllocated_[colorByte] += usable;
  return user;
}

void SimpleAllocator::free(void* block) {
  if (!block) return;
  // Copied before the block goes back to the heap; it holds the same size and colour that alloc
  // added, so both totals balance.
  const uint32_t word = *sizeWordOf(block);
  allocated_ -= word & kSizeMask;
  colorAllocated_[word >> kColorShift] -= word & kSizeMask;
  ::free(heapBlockOf(block));
}

std::size_t SimpleAllocator::size(const void* block) { return block ? *sizeWordOf(block) & kSizeMask : 0; }

std::size_t SimpleAllocator::allocatedMemory() { return allocated_; }

std::size_t SimpleAllocator::internalFree() { return static_cast<std::size_t>(-1); }

int SimpleAllocator::color(const void* block) {
  return block ? static_cast<int>(*sizeWordOf(block) >> kColorShift) : 0;
}

unsigned int SimpleAllocator::setColor(void* block, int color) {
  if (!block) return kGenericFailure;
  uint32_t* const word = sizeWordOf(block);
  const uint32_t usable = *word & kSizeMask;
  // Only the low 8 bits are kept, as in alloc, so -1 is stored and counted as 255.
  const uint32_t colorByte = static_cast<uint32_t>(color) & 0xff;
  colorAllocated_[*word >> kColorShift] -= usable;
  colorAllocated_[colorByte] += usable;
  *word = usable | colorByte << kColorShift;
  return 0;
}

bool SimpleAllocator::valid(const void*) { return true; }

// Affects later calls of alloc without a colour; existing blocks keep theirs.
unsigned int SimpleAllocator::setDefaultColor(int color, int* previous) {
  if (previous) *previous = color_;
  color_ = color;
  return 0;
}

// The colour is not masked here: -1 gives 0, though its blocks are counted under 255.
std::size_t SimpleAllocator::allocatedColorMemory(int color) {
  return color >= 0 && color < kColors ? colorAllocated_[color] : 0;
}

std::size_t SimpleAllocator::freeColorMemory(int) { return static_cast<std::size_t>(-1); }

}  // namespace Utils
