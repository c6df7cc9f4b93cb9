// Allocations through the bound allocator, or the global allocation operators.
#include "jkwheels/allocable.h"

#include <new>

void* Allocable::alloc(unsigned int size) {
  if (allocator_) return allocator_->alloc(size);
  return ::operator new(size, std::nothrow);
}

void Allocable::free(void* block) {
  if (allocator_) {
    allocator_->free(block);
  } else {
    ::operator delete(block);
  }
}
