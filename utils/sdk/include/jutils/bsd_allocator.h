// A page-and-chunk allocator over a parent allocator: requests above 2048 bytes take runs of whole 4096-byte
// pages, smaller ones a chunk of the next power of two from 16 to 2048 bytes out of a page cut into chunks of
// one size and colour. A page directory describes every page. Bad pointers are reported in the log category
// "allocator" and left alone.
#pragma once

#include <cstddef>
#include <cstdint>

#include "jutils/allocator.h"
#include "jutils/export.h"

namespace Utils {

// A page cut into chunks of one size and colour.
struct pginfo {
  pginfo* next;  // the next page of the same size and colour with free chunks
  void* page;
  uint32_t size;
  uint32_t shift;
  uint32_t color;
  uint32_t free;
  uint32_t total;
  uint32_t bits[8];  // bit set: the chunk is free
};

class JUTILS_API BSDAllocator : public Allocator {
 public:
  static constexpr std::size_t kPageSize = 4096;
  // Colours 0 to 256.
  static constexpr int kColors = 257;

  explicit BSDAllocator(Allocator* parent);
  BSDAllocator(const BSDAllocator&) = delete;
  BSDAllocator& operator=(const BSDAllocator&) = delete;

  // Takes the first page directory from the parent and the task-local key of the default colour.
  void init();

  void* alloc(std::size_t size) override;
  // Colours outside 0-256 allocate in colour 0.
  void* alloc(std::size_t size, int color) override;
  void free(void* block) override;
  // The bytes of a run of pages, or the chunk size; 0 for anything else.
  std::size_t size(const void* block) override;
  std::size_t allocatedMemory() override;
  // The bytes of free pages and free chunks.
  std::size_t internalFree() override;
  int color(const void* block) override;
  // Raises "Generic failure" and returns it.
  unsigned int setColor(void* block, int color) override;
  bool valid(const void* block) override;
  unsigned int setDefaultColor(int color, int* previous) override;
  int defaultColor() override;
  std::size_t allocatedColorMemory(int color) override;
  // The bytes of free chunks in pages of the colour.
  std::size_t freeColorMemory(int color) override;
  void adjustColorMemory(int color, std::ptrdiff_t delta) override;
  // Gives the page directory back to the parent and the task-local key back to the scheduler; the pages stay
  // with the parent.
  virtual ~BSDAllocator();

 protected:
  void* imalloc(std::size_t size, int color);
  void* allocPages(std::size_t size, int color);
  void* allocBytes(std::size_t size, int color);
  bool makeChunks(uint32_t shift, int color);
  void* mapPages(std::size_t pages);
  // False when the pointer was reported and left alone.
  bool ifree(void* block);
  bool freePages(void* block, std::size_t index, uintptr_t info);
  bool freeBytes(void* block, pginfo* info);
  void checkCounts() {}

 private:
  struct FreeRun;

  bool directoryIndex(const void* block, std::size_t* index) const;
  bool cover(uintptr_t firstPage, uintptr_t endPage);
  bool addFreeRun(char* page, std::size_t pages);
  std::size_t runPages(std::size_t index) const;
  pginfo* chunkInfo(const void* block) const;

  Allocator* parent_;
  // One word per page from the origin page: 0 not managed, 1 free, 2 + colour the first page of a run,
  // kFollowPage a following page, else the pginfo of a chunked page.
  uintptr_t* directory_;
  std::size_t directoryEntries_;
  uintptr_t origin_;
  // The runs of free pages in address order, each described in its own first page.
  FreeRun* freeRuns_;
  pginfo* chunkPages_[kColors][8];
  std::size_t allocated_;
  std::size_t freeBytes_;
  std::size_t colorAllocated_[kColors];
  std::size_t colorFree_[kColors];
  int colorKey_;
};

}  // namespace Utils
