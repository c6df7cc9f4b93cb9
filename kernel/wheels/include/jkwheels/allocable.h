// Binds an object to the allocator of its choice for its own allocations; without one it uses the global
// allocation.
#pragma once

#include "jkwheels/export.h"
#include "jutils/allocator.h"

class JKWHEELS_API Allocable {
 public:
  Allocable() = default;
  explicit Allocable(Utils::Allocator& allocator) : allocator_(&allocator) {}
  Allocable(const Allocable&) = default;
  Allocable& operator=(const Allocable&) = default;

  // Null for the global allocation.
  Utils::Allocator* allocator() const { return allocator_; }
  void allocator(Utils::Allocator& allocator) { allocator_ = &allocator; }
  void* alloc(unsigned int size);
  void free(void* block);

 private:
  Utils::Allocator* allocator_ = nullptr;
};
