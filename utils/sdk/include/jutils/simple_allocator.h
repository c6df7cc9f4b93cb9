// An allocator over the run-time library's heap with the allocator interface: 64-byte aligned blocks that
// record their usable size and colour (0-255), and the bytes held in total and per colour.
#pragma once

#include <cstddef>

#include "jutils/allocator.h"
#include "jutils/export.h"

namespace Utils {

class JUTILS_API SimpleAllocator final : public Allocator {
 public:
  static constexpr int kColors = 256;
  // The largest request: its usable size must fit the 24 bits of the size field.
  static constexpr std::size_t kMaxRequest = 0x1000000 - 72;

  SimpleAllocator();

  // A block in the colour that setDefaultColor gave the whole allocator.
  void* alloc(std::size_t size) override;
  // Null above kMaxRequest or when the heap has no memory; the colour is taken modulo 256.
  void* alloc(std::size_t size, int color) override;
  void free(void* block) override;
  std::size_t size(const void* block) override;
  std::size_t allocatedMemory() override;
  // Unknown: -1.
  std::size_t internalFree() override;
  int color(const void* block) override;
  // Gives a block another colour, moving its bytes to that colour.
  unsigned int setColor(void* block, int color) override;
  bool valid(const void* block) override;
  unsigned int setDefaultColor(int color, int* previous) override;
  std::size_t allocatedColorMemory(int color) override;
  // Unknown: -1.
  std::size_t freeColorMemory(int color) override;

 private:
  std::size_t allocated_;
  std::size_t colorAllocated_[kColors];
  int color_;
};

}  // namespace Utils
