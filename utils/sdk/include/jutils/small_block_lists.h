// The free blocks of one small class of the arena, listed apart by the 64 KiB region of the arena they lie in,
// so that a request takes a block of the lowest region that has one: after a burst of frees, a burst of
// requests gets its blocks back in address order, as from fresh memory, whatever order the frees came in.
#pragma once

#include <cstddef>
#include <cstdint>

#include "jutils/export.h"

namespace Utils {

struct MemHead;

class JUTILS_API SmallBlockLists {
 public:
  SmallBlockLists();
  ~SmallBlockLists();
  SmallBlockLists(const SmallBlockLists&) = delete;
  SmallBlockLists& operator=(const SmallBlockLists&) = delete;

  // The arena lies from `base` on, for `bytes` bytes. Blocks outside the regions the lists cover (beyond them,
  // or below the base of an arena whose chunks do not follow one another) share the last list; so do all
  // blocks when there is no memory for more lists.
  void cover(const char* base, std::size_t bytes);
  bool empty() const;
  // Lists a free block; its first bytes after the head link the list.
  void push(MemHead* head);
  // The latest block listed in the lowest region that has one; null when there is none.
  MemHead* pop();
  // Forgets every block listed.
  void clear();

 private:
  static constexpr int kRegionShift = 16;

  std::size_t regionOf(const MemHead* head) const;
  std::size_t lowestListedRegion() const;
  void markListed(std::size_t region);
  void markEmpty(std::size_t region);
  bool grow(std::size_t regions);

  const char* base_;
  // One list a region; a bit a region while its list holds blocks, and a bit a word of those while it has one.
  MemHead** lists_;
  uint64_t* listed_;
  uint64_t* summary_;
  std::size_t regions_;
  // The one list and its bits before any region is covered.
  MemHead* firstList_;
  uint64_t firstListed_;
  uint64_t firstSummary_;
};

}  // namespace Utils
