// The interface of the system's allocators, and the process allocator behind every heap block of the system.
// Blocks carry a colour, a small number chosen by a subsystem, so that the memory each subsystem holds can be
// told apart; the colour of new blocks is kept per cooperative task.
#pragma once

#include <cstddef>

#include "jutils/export.h"

namespace Utils {

class JUTILS_API Allocator {
 public:
  // The process allocator, a MemoryAllocator over a HostAllocator, built on the first call and kept until
  // the process ends. Unlike the other allocators it may be used from any thread: threads other than the
  // host thread of the cooperative tasks allocate in colour 0.
  static Allocator* theAllocator();

  // The base ignores the colour.
  virtual void* alloc(std::size_t size, int color);
  virtual void* alloc(std::size_t size) = 0;
  virtual void free(void* block) = 0;
  // The usable bytes of a block.
  virtual std::size_t size(const void* block) = 0;
  virtual std::size_t allocatedMemory() = 0;
  // The bytes free inside the allocator.
  virtual std::size_t internalFree() = 0;
  virtual int color(const void* block);
  virtual unsigned int setColor(void* block, int color);
  virtual bool valid(const void* block);
  // Sets the colour of new blocks and gives the previous one through `previous` when that is not null.
  virtual unsigned int setDefaultColor(int color, int* previous);
  virtual int defaultColor();
  virtual std::size_t allocatedColorMemory(int color);
  virtual std::size_t freeColorMemory(int color);
  virtual void adjustColorMemory(int color, std::ptrdiff_t delta);

 protected:
  Allocator() = default;
  Allocator(const Allocator&) = default;
  Allocator& operator=(const Allocator&) = default;
  ~Allocator() = default;
};

}  // namespace Utils
