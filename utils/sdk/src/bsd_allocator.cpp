// Pages come from the parent and are never given back to it; free runs of pages are kept in address order and
// merged with their neighbours. A chunked page's pginfo lies in the page itself when the chunks are small
// enough, taking its first chunks, and is a chunk of its own otherwise.
#include "jutils/bsd_allocator.h"

#include <string.h>

#include "jsys/coop.h"
#include "jutils/log.h"
#include "jutils/result.h"

namespace Utils {

// A run is described in the first bytes of its own first page, so the list needs no extra memory.
// end lies one past the last byte.
struct BSDAllocator::FreeRun {
  FreeRun* next;
  FreeRun* prev;
  char* page;
  char* end;
};

namespace {

constexpr std::size_t kPageShift = 12;
constexpr std::size_t kPageMask = BSDAllocator::kPageSize - 1;
constexpr uint32_t kMinShift = 4;
constexpr uint32_t kMaxShift = 11;
constexpr std::size_t kMaxChunk = std::size_t{1} << kMaxShift;
constexpr std::size_t kFirstDirectoryEntries = 1024;
constexpr std::size_t kDirectoryGranule = 512;
// A directory entry is one word for one page: 0 for a page not obtained here, 1 for a free one,
// then first pages with their colour added in, one value for following pages, and anything greater
// is the address of the page's pginfo.
constexpr uintptr_t kNotMine = 0;
constexpr uintptr_t kFreePage = 1;
constexpr uintptr_t kFirstPage = 2;
// After the first-page values of every colour, 2 to 258.
constexpr uintptr_t kFollowPage = kFirstPage + BSDAllocator::kColors;
constexpr unsigned int kGenericFailure = 0x80000000;

void logLine(MessageClass messageClass, int level, int line, const char* text) {
  Log::theLog()->print(messageClass, "allocator", level, __FILE__, line, "%s", text);
}
void warning(int line, const char* text) { logLine(MessageClass::Warning, -2, line, text); }
void error(int line, const char* text) { logLine(MessageClass::Error, -3, line, text); }

bool isFirstPage(uintptr_t info) { return info >= kFirstPage && info < kFollowPage; }
bool isChunkPage(uintptr_t info) { return info > kFollowPage; }

uintptr_t pageOf(const void* address) { return reinterpret_cast<uintptr_t>(address) >> kPageShift; }

// Rounds up to a power of two, with 16 as the smallest: size 0 gives shift 4, and 100 gives 7, a
// chunk of 128 bytes.
uint32_t shiftFor(std::size_t size) {
  uint32_t shift = kMinShift;
  while ((std::size_t{1} << shift) < size) ++shift;
  return shift;
}

// A set bit marks a free chunk. Chunk 37 is bit 5 of word 1.
bool bitSet(const pginfo* info, uint32_t chunk) { return (info->bits[chunk / 32] >> (chunk % 32)) & 1u; }
void setBit(pginfo* info, uint32_t chunk) { info->bits[chunk / 32] |= 1u << (chunk % 32); }
void clearBit(pginfo* info, uint32_t chunk) { info->bits[chunk / 32] &= ~(1u << (chunk % 32)); }

// The search has no bound, so the page must have a free chunk; allocBytes takes full pages off the
// lists for this reason.
uint32_t firstFreeChunk(const pginfo* info) {
  uint32_t chunk = 0;
  while (!bitSet(info, chunk)) ++chunk;
  return chunk;
}

}  // namespace

BSDAllocator::BSDAllocator(Allocator* parent)
    : parent_(parent),
      directory_(nullptr),
      directoryEntries_(0),
      origin_(0),
      freeRuns_(nullptr),
      chunkPages_(),
      allocated_(0),
      freeBytes_(0),
      colorAllocated_(),
      colorFree_(),
      colorKey_(-1) {}

BSDAllocator::~BSDAllocator() {
  if (colorKey_ >= 0) JIF_FreeTLSCoop(colorKey_);
  if (directory_) parent_->free(directory_);
}

// On failure directory_ stays null, and imalloc then refuses every request.
void BSDAllocator::init() {
  void* const directory = parent_->alloc(kFirstDirectoryEntries * sizeof(uintptr_t));
  if (!directory) {
    error(__LINE__, "parent alloc failed, check limits");
    return;
  }
  if (reinterpret_cast<uintptr_t>(directory) & kPageMask) {
    error(__LINE__, "init - Allocation is not page aligned");
    parent_->free(directory);
    return;
  }
  memset(directory, 0, kFirstDirectoryEntries * sizeof(uintptr_t));
  directory_ = static_cast<uintptr_t*>(directory);
  directoryEntries_ = kFirstDirectoryEntries;
  colorKey_ = JIF_AllocateTLSCoop();
}

// Allocation.

void* BSDAllocator::alloc(std::size_t size) { return alloc(size, defaultColor()); }

void* BSDAllocator::alloc(std::size_t size, int color) {
  if (color < 0 || color >= kColors) color = 0;
  void* const block = imalloc(size, color);
  if (!block) return nullptr;
  // The rounded size is counted, 128 for a request of 100, and free subtracts the same figure.
  const std::size_t bytes = this->size(block);
  allocated_ += bytes;
  colorAllocated_[color] += bytes;
  return block;
}

void* BSDAllocator::imalloc(std::size_t size, int color) {
  if (!directory_) return nullptr;
  return size > kMaxChunk ? allocPages(size, color) : allocBytes(size, color);
}

void* BSDAllocator::allocPages(std::size_t size, int color) {
  // Keeps the rounding below from overflowing. For 5000 bytes that rounding gives 9095 >> 12,
  // which is two pages.
  if (size > ~std::size_t{0} - kPageMask) return nullptr;
  const std::size_t pages = (size + kPageMask) >> kPageShift;
  char* block = nullptr;
  for (FreeRun* run = freeRuns_; run; run = run->next) {
    const std::size_t runLength = static_cast<std::size_t>(run->end - run->page) >> kPageShift;
    if (runLength < pages) continue;
    block = run->page;
    if (runLength == pages) {
      (run->prev ? run->prev->next : freeRuns_) = run->next;
      if (run->next) run->next->prev = run->prev;
    } else {
      // The remainder takes over the run's place in the list with a new header in its first page.
      // Taking 2 pages from a run of 5 leaves a run of 3 that starts two pages later.
      FreeRun* const rest = reinterpret_cast<FreeRun*>(block + (pages << kPageShift));
      *rest = FreeRun{run->next, run->prev, reinterpret_cast<char*>(rest), run->end};
      (rest->prev ? rest->prev->next : freeRuns_) = rest;
      if (rest->next) rest->next->prev = rest;
    }
    freeBytes_ -= pages << kPageShift;
    break;
  }
  if (!block) block = static_cast<char*>(mapPages(pages));
  if (!block) return nullptr;
  // Computed only now because mapPages can change origin_ through cover.
  const std::size_t index = pageOf(block) - origin_;
  directory_[index] = kFirstPage + static_cast<uintptr_t>(color);
  // The length of the block is not stored; runPages recovers it by counting these marks.
  for (std::size_t page = 1; page < pages; ++page) directory_[index + page] = kFollowPage;
  return block;
}

void* BSDAllocator::mapPages(std::size_t pages) {
  void* const block = parent_->alloc(pages << kPageShift);
  if (!block) {
    error(__LINE__, "Failed to map new pages: Out of Memory");
    return nullptr;
  }
  if (reinterpret_cast<uintptr_t>(block) & kPageMask) {
    error(__LINE__, "Allocation is not page aligned");
    parent_->free(block);
    return nullptr;
  }
  // The parent may provide more than was asked for, and the surplus becomes a free run. A smaller
  // reported size is replaced by the requested one.
  std::size_t mapped = parent_->size(block) >> kPageShift;
  if (mapped < pages) mapped = pages;
  // Must come before addFreeRun, which writes directory entries for the surplus pages.
  if (!cover(pageOf(block), pageOf(block) + mapped)) {
    error(__LINE__, "Failed to map new pages: Out of Memory");
    parent_->free(block);
    return nullptr;
  }
  if (mapped > pages) addFreeRun(static_cast<char*>(block) + (pages << kPageShift), mapped - pages);
  return block;
}

// Makes the directory describe the pages, moving it to a larger block of the parent when it must.
bool BSDAllocator::cover(uintptr_t firstPage, uintptr_t endPage) {
  // origin_ is a page number and stays 0 until the first pages arrive. If they fit, the empty
  // directory from init is used as it is.
  if (origin_ == 0 && endPage - firstPage <= directoryEntries_) {
    origin_ = firstPage;
    return true;
  }
  const uintptr_t low = origin_ && origin_ < firstPage ? origin_ : firstPage;
  const uintptr_t oldEnd = origin_ + directoryEntries_;
  const uintptr_t high = origin_ && oldEnd > endPage ? oldEnd : endPage;
  if (origin_ && low == origin_ && high == oldEnd) return true;
  std::size_t entries = high - low;
  // At least doubling keeps moves rare, and the next line rounds up to whole granules: a span of
  // 2500 pages over a directory of 1024 gives 2560 entries.
  if (entries < directoryEntries_ * 2) entries = directoryEntries_ * 2;
  entries = (entries + kDirectoryGranule - 1) / kDirectoryGranule * kDirectoryGranule;
  if (entries > (~std::size_t{0} >> 4)) return false;
  uintptr_t* const directory = static_cast<uintptr_t*>(parent_->alloc(entries * sizeof(uintptr_t)));
  if (!directory) return false;
  memset(directory, 0, entries * sizeof(uintptr_t));
  // Old entries shift up when the range grows downward: with origin_ at 1000 and a new first page
  // of 900 they begin at index 100. Pages that lie between the old and new ones stay 0.
  if (origin_) memcpy(directory + (origin_ - low), directory_, directoryEntries_ * sizeof(uintptr_t));
  parent_->free(directory_);
  directory_ = directory;
  directoryEntries_ = entries;
  origin_ = low;
  return true;
}

void* BSDAllocator::allocBytes(std::size_t size, int color) {
  const uint32_t shift = shiftFor(size);
  pginfo*& pages = chunkPages_[color][shift - kMinShift];
  // pages refers to the list head itself, so after this call it shows the page that makeChunks put
  // there.
  if (!pages && !makeChunks(shift, color)) return nullptr;
  pginfo* const info = pages;
  const uint32_t chunk = firstFreeChunk(info);
  clearBit(info, chunk);
  // A full page leaves the list; freeBytes puts it back when one of its chunks is freed.
  if (--info->free == 0) {
    pages = info->next;
    info->next = nullptr;
  }
  freeBytes_ -= info->size;
  colorFree_[color] -= info->size;
  return static_cast<char*>(info->page) + (std::size_t{chunk} << shift);
}

bool BSDAllocator::makeChunks(uint32_t shift, int color) {
  char* const page = static_cast<char*>(allocPages(kPageSize, color));
  if (!page) return false;
  const uint32_t chunkSize = uint32_t{1} << shift;
  const uint32_t chunks = static_cast<uint32_t>(kPageSize >> shift);
  uint32_t taken = 0;
  pginfo* info;
  if (chunkSize <= 2 * sizeof(pginfo)) {
    info = reinterpret_cast<pginfo*>(page);
    // The chunks under the pginfo keep clear bits, so allocBytes passes them over, and they are
    // left out of total, so the page can still be recognised as wholly free.
    taken = static_cast<uint32_t>((sizeof(pginfo) + chunkSize - 1) >> shift);
  } else {
    // sizeof(pginfo) rounds up to less than twice itself, so the page that serves this request
    // holds its own pginfo and the nesting ends after one level.
    info = static_cast<pginfo*>(allocBytes(sizeof(pginfo), 0));
    if (!info) {
      // The page still carries its first-page mark here, so freePages accepts it.
      freePages(page, pageOf(page) - origin_, directory_[pageOf(page) - origin_]);
      return false;
    }
  }
  *info = pginfo{nullptr, page, chunkSize, shift, static_cast<uint32_t>(color), chunks - taken, chunks - taken, {}};
  for (uint32_t chunk = taken; chunk < chunks; ++chunk) setBit(info, chunk);
  directory_[pageOf(page) - origin_] = reinterpret_cast<uintptr_t>(info);
  // The page itself no longer counts as free once allocPages returns it; here its usable chunks
  // are added, without the space its pginfo takes.
  freeBytes_ += std::size_t{info->free} * chunkSize;
  colorFree_[color] += std::size_t{info->free} * chunkSize;
  pginfo*& pages = chunkPages_[color][shift - kMinShift];
  info->next = pages;
  pages = info;
  return true;
}

// Freeing.

void BSDAllocator::free(void* block) {
  if (!block) return;
  // Size and colour are read before ifree, which may overwrite the directory entry and the pginfo
  // they come from.
  const std::size_t bytes = size(block);
  const int blockColor = color(block);
  if (!ifree(block)) return;
  allocated_ -= bytes;
  colorAllocated_[blockColor] -= bytes;
}

bool BSDAllocator::ifree(void* block) {
  std::size_t index;
  if (!directoryIndex(block, &index)) {
    warning(__LINE__, "junk pointer, too high to make sense");
    return false;
  }
  const uintptr_t info = directory_[index];
  if (isChunkPage(info)) return freeBytes(block, reinterpret_cast<pginfo*>(info));
  return freePages(block, index, info);
}

bool BSDAllocator::freePages(void* block, std::size_t index, uintptr_t info) {
  if (info == kFreePage) {
    warning(__LINE__, "page is already free");
    return false;
  }
  // Catches the later pages of a larger block as well as entries that are still 0.
  if (!isFirstPage(info)) {
    warning(__LINE__, "pointer to wrong page");
    return false;
  }
  if (reinterpret_cast<uintptr_t>(block) & kPageMask) {
    warning(__LINE__, "modified (page-) pointer");
    return false;
  }
  return addFreeRun(static_cast<char*>(block), runPages(index));
}

bool BSDAllocator::freeBytes(void* block, pginfo* info) {
  const std::size_t offset = static_cast<std::size_t>(static_cast<char*>(block) - static_cast<char*>(info->page));
  // The size is a power of two, so the mask leaves the distance from the start of the chunk, which
  // must be 0.
  if (offset & (info->size - 1)) {
    warning(__LINE__, "modified (chunk-) pointer");
    return false;
  }
  const uint32_t chunk = static_cast<uint32_t>(offset >> info->shift);
  if (bitSet(info, chunk)) {
    warning(__LINE__, "chunk is already free");
    return false;
  }
  setBit(info, chunk);
  freeBytes_ += info->size;
  colorFree_[info->color] += info->size;
  pginfo*& pages = chunkPages_[info->color][info->shift - kMinShift];
  // A count going from 0 to 1 means the page was full and therefore not on the list.
  if (++info->free == 1) {
    info->next = pages;
    pages = info;
  }
  if (info->free < info->total) return true;

  // The page is now wholly free. It is on the list by this point, so the search needs no end test.
  pginfo** link = &pages;
  while (*link != info) link = &(*link)->next;
  *link = info->next;
  // addFreeRun will add the whole page to freeBytes_, so its chunks are taken off first to avoid
  // counting them twice.
  const std::size_t freeChunks = std::size_t{info->free} * info->size;
  freeBytes_ -= freeChunks;
  colorFree_[info->color] -= freeChunks;
  char* const page = static_cast<char*>(info->page);
  const std::size_t index = pageOf(page) - origin_;
  directory_[index] = kFirstPage + info->color;
  // A pginfo outside the page is itself a chunk and goes back through this same function. The page
  // address was copied beforehand, because info must not be read once its chunk is free.
  if (reinterpret_cast<char*>(info) != page) freeBytes(info, chunkInfo(info));
  addFreeRun(page, 1);
  return true;
}

// Marks the pages free and adds them to the run list, merged with the runs next to them; false when the list
// overlaps them.
bool BSDAllocator::addFreeRun(char* page, std::size_t pages) {
  char* const end = page + (pages << kPageShift);
  FreeRun* before = nullptr;
  FreeRun* after = freeRuns_;
  while (after && after->page < page) {
    before = after;
    after = after->next;
  }
  // The list is sorted and its runs do not overlap, so comparing with the nearest run on each side
  // is enough.
  if ((before && before->end > page) || (after && after->page < end)) {
    error(__LINE__, "freelist is destroyed");
    return false;
  }
  const std::size_t index = pageOf(page) - origin_;
  for (std::size_t i = 0; i < pages; ++i) directory_[index + i] = kFreePage;
  freeBytes_ += pages << kPageShift;

  FreeRun* run;
  if (before && before->end == page) {
    run = before;
    run->end = end;
  } else {
    run = reinterpret_cast<FreeRun*>(page);
    *run = FreeRun{after, before, page, end};
    (before ? before->next : freeRuns_) = run;
    if (after) after->prev = run;
  }
  // Uses the end left by the step above, so pages that close a gap join both neighbours: runs over
  // pages 1-2 and 4-5 become one run over 1-5 when page 3 is freed.
  if (after && after->page == run->end) {
    run->end = after->end;
    run->next = after->next;
    if (after->next) after->next->prev = run;
  }
  return true;
}

// Queries.

bool BSDAllocator::directoryIndex(const void* block, std::size_t* index) const {
  if (!directory_ || origin_ == 0) return false;
  *index = pageOf(block) - origin_;
  // For an address below origin_ the subtraction wraps to a huge index, so this one comparison
  // covers both ends.
  return *index < directoryEntries_;
}

std::size_t BSDAllocator::runPages(std::size_t index) const {
  // Adjoining blocks stay apart because the next one begins with a first-page value, which stops
  // the count.
  std::size_t pages = 1;
  while (index + pages < directoryEntries_ && directory_[index + pages] == kFollowPage) ++pages;
  return pages;
}

pginfo* BSDAllocator::chunkInfo(const void* block) const {
  std::size_t index;
  if (!directoryIndex(block, &index) || !isChunkPage(directory_[index])) return nullptr;
  return reinterpret_cast<pginfo*>(directory_[index]);
}

// An address anywhere in a chunked page gives the chunk size, but in a block of pages only the
// start gives a size; other addresses give 0.
std::size_t BSDAllocator::size(const void* block) {
  std::size_t index;
  if (!block || !directoryIndex(block, &index)) return 0;
  const uintptr_t info = directory_[index];
  if (isChunkPage(info)) return reinterpret_cast<pginfo*>(info)->size;
  if (isFirstPage(info) && !(reinterpret_cast<uintptr_t>(block) & kPageMask)) return runPages(index) << kPageShift;
  return 0;
}

int BSDAllocator::color(const void* block) {
  std::size_t index;
  if (!block || !directoryIndex(block, &index)) return 0;
  const uintptr_t info = directory_[index];
  if (isChunkPage(info)) return static_cast<int>(reinterpret_cast<pginfo*>(info)->color);
  if (isFirstPage(info)) return static_cast<int>(info - kFirstPage);
  return 0;
}

bool BSDAllocator::valid(const void* block) {
  std::size_t index;
  if (!block || !directoryIndex(block, &index)) return false;
  const uintptr_t info = directory_[index];
  if (isFirstPage(info)) return !(reinterpret_cast<uintptr_t>(block) & kPageMask);
  if (!isChunkPage(info)) return false;
  const pginfo* const chunks = reinterpret_cast<pginfo*>(info);
  const std::size_t offset = static_cast<std::size_t>(static_cast<const char*>(block) - static_cast<char*>(chunks->page));
  return !(offset & (chunks->size - 1)) && !bitSet(chunks, static_cast<uint32_t>(offset >> chunks->shift));
}

unsigned int BSDAllocator::setColor(void*, int) { return raiseError(kGenericFailure); }

std::size_t BSDAllocator::allocatedMemory() { return allocated_; }

std::size_t BSDAllocator::internalFree() { return freeBytes_; }

// The colour is stored as the pointer value itself, without a range check; alloc turns a colour
// out of range into 0. The previous colour is reported even when there is no key and the call
// fails.
unsigned int BSDAllocator::setDefaultColor(int color, int* previous) {
  if (previous) *previous = defaultColor();
  if (colorKey_ < 0) return kGenericFailure;
  JIF_SetTLSCoop(colorKey_, reinterpret_cast<void*>(static_cast<intptr_t>(color)));
  return 0;
}

int BSDAllocator::defaultColor() {
  if (colorKey_ < 0) return 0;
  return static_cast<int>(reinterpret_cast<intptr_t>(JIF_GetTLSCoop(colorKey_)));
}

std::size_t BSDAllocator::allocatedColorMemory(int color) {
  return color >= 0 && color < kColors ? colorAllocated_[color] : 0;
}

// Covers free chunks only, as free page runs belong to no colour.
std::size_t BSDAllocator::freeColorMemory(int color) { return color >= 0 && color < kColors ? colorFree_[color] : 0; }

void BSDAllocator::adjustColorMemory(int color, std::ptrdiff_t delta) {
  // A negative delta wraps in the cast and the unsigned sum wraps back: 128 with a delta of -28
  // gives 100.
  if (color >= 0 && color < kColors) colorAllocated_[color] += static_cast<std::size_t>(delta);
}

}  // namespace Utils
