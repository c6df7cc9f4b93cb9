// The blocks that the process allocator took from the system heap, by address, with their sizes and colours:
// an open-addressing table on the system heap itself, so that it never calls the allocation operators. A
// value-initialised table is empty. Not locked: its owner keeps other threads out.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Utils {

class SystemBlocks {
 public:
  struct Entry {
    uintptr_t address;
    std::size_t size;
    int color;
  };

  // Null when the block is not in the table.
  Entry* find(const void* block) const;
  // False when the table could not grow; the block is not recorded then.
  bool insert(const void* block, std::size_t size, int color);
  // Takes the block's entry out into `removed`; false when it is not in the table.
  bool remove(const void* block, Entry* removed);

 private:
  std::size_t home(uintptr_t address) const;
  bool grow();
  void place(const Entry& entry);

  Entry* slots_;
  std::size_t capacity_;
  std::size_t count_;
};

}  // namespace Utils
