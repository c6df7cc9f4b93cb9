/*
 * Keeps free memory blocks in singly linked lists, one for each region of an arena, and hands out
 * a block from the lowest region that has one. cover sets the start of the arena and enlarges the
 * tables, push files a block by its address, and pop takes one out. Two levels of bitmap, a bit
 * for each region and a bit for each word of those bits, follow the lists, so that the search
 * skips empty stretches.
 */
#include "jutils/small_block_lists.h"

#include <stdlib.h>
#include <string.h>

#include "jutils/memory_allocator.h"

namespace Utils {

namespace {

constexpr std::size_t kWordBits = 64;
// The lists grow by 256 MiB of arena at a time: a whole word of summary bits.
constexpr std::size_t kRegionsAtOnce = kWordBits * kWordBits;

std::size_t wordsFor(std::size_t bits) { return (bits + kWordBits - 1) / kWordBits; }

// Allocated apart from the arena, whose lists they are; false when there is no memory.
template <typename T>
bool growArray(T*& array, std::size_t count, std::size_t grownCount, bool owned) {
  // calloc leaves the added tail zero, which reads as empty lists and clear bits.
  T* const grown = static_cast<T*>(calloc(grownCount, sizeof(T)));
  if (!grown) return false;
  memcpy(grown, array, count * sizeof(T));
  if (owned) ::free(array);
  array = grown;
  return true;
}

}  // namespace

// One list and its bitmaps live in the object itself, so push and pop work before any table is
// allocated.
SmallBlockLists::SmallBlockLists()
    : base_(nullptr),
      lists_(&firstList_),
      listed_(&firstListed_),
      summary_(&firstSummary_),
      regions_(1),
      firstList_(nullptr),
      firstListed_(0),
      firstSummary_(0) {}

SmallBlockLists::~SmallBlockLists() {
  if (lists_ == &firstList_) return;
  ::free(lists_);
  ::free(listed_);
  ::free(summary_);
}

void SmallBlockLists::cover(const char* base, std::size_t bytes) {
  if (!base_) base_ = base;
  if (base != base_) return;
  // Rounds to a multiple of 4096 above the number of whole regions: 4095 gives 4096, and 4096
  // gives 8192.
  const std::size_t regions = ((bytes >> kRegionShift) + kRegionsAtOnce) / kRegionsAtOnce * kRegionsAtOnce;
  if (regions > regions_) grow(regions);
}

bool SmallBlockLists::grow(std::size_t regions) {
  const bool owned = lists_ != &firstList_;
  MemHead** lists = lists_;
  uint64_t* listed = listed_;
  uint64_t* summary = summary_;
  if (!growArray(lists, regions_, regions, owned)) return false;
  if (!growArray(listed, wordsFor(regions_), wordsFor(regions), owned)) {
    ::free(lists);
    return false;
  }
  if (!growArray(summary, wordsFor(wordsFor(regions_)), wordsFor(wordsFor(regions)), owned)) {
    ::free(lists);
    ::free(listed);
    return false;
  }
  lists_ = lists;
  listed_ = listed;
  summary_ = summary;
  regions_ = regions;
  return true;
}

bool SmallBlockLists::empty() const {
  const std::size_t words = wordsFor(wordsFor(regions_));
  for (std::size_t word = 0; word < words; ++word) {
    if (summary_[word] != 0) return false;
  }
  return true;
}

std::size_t SmallBlockLists::regionOf(const MemHead* head) const {
  const char* const at = reinterpret_cast<const char*>(head);
  // The last list also takes blocks that lie before the base or beyond the table.
  const std::size_t last = regions_ - 1;
  if (!base_ || at < base_) return last;
  const std::size_t region = static_cast<std::size_t>(at - base_) >> kRegionShift;
  return region < last ? region : last;
}

void SmallBlockLists::push(MemHead* head) {
  const std::size_t region = regionOf(head);
  *head->nextSmall() = lists_[region];
  lists_[region] = head;
  markListed(region);
}

MemHead* SmallBlockLists::pop() {
  const std::size_t region = lowestListedRegion();
  if (region == regions_) return nullptr;
  MemHead* const head = lists_[region];
  lists_[region] = *head->nextSmall();
  if (!lists_[region]) markEmpty(region);
  return head;
}

std::size_t SmallBlockLists::lowestListedRegion() const {
  const std::size_t words = wordsFor(wordsFor(regions_));
  for (std::size_t word = 0; word < words; ++word) {
    if (summary_[word] == 0) continue;
    // For region 130, bit 2 of listed_[2] and bit 2 of summary_[0] are set, and 2 * 64 + 2 leads
    // back to 130. __builtin_ctzll is undefined for 0, so a summary bit may be set only while its
    // word is nonzero.
    const std::size_t listedWord = word * kWordBits + static_cast<std::size_t>(__builtin_ctzll(summary_[word]));
    return listedWord * kWordBits + static_cast<std::size_t>(__builtin_ctzll(listed_[listedWord]));
  }
  return regions_;
}

void SmallBlockLists::markListed(std::size_t region) {
  const std::size_t word = region / kWordBits;
  listed_[word] |= uint64_t{1} << (region % kWordBits);
  summary_[word / kWordBits] |= uint64_t{1} << (word % kWordBits);
}

void SmallBlockLists::markEmpty(std::size_t region) {
  const std::size_t word = region / kWordBits;
  listed_[word] &= ~(uint64_t{1} << (region % kWordBits));
  if (listed_[word] == 0) summary_[word / kWordBits] &= ~(uint64_t{1} << (word % kWordBits));
}

void SmallBlockLists::clear() {
  // Forgets the blocks without visiting them; the base and the table sizes stay.
  memset(lists_, 0, regions_ * sizeof *lists_);
  memset(listed_, 0, wordsFor(regions_) * sizeof *listed_);
  memset(summary_, 0, wordsFor(wordsFor(regions_)) * sizeof *summary_);
}

}  // namespace Utils
