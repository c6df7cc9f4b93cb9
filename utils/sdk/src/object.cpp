/*
 * Routes single-object new and delete of Object and its subclasses through the process allocator,
 * throwing std::bad_alloc on null.
 */
#include "jutils/object.h"

#include <new>

#include "jutils/allocator.h"

namespace Utils {

Object::~Object() = default;

void* Object::operator new(std::size_t size) {
  void* const block = Allocator::theAllocator()->alloc(size);
  if (!block) throw std::bad_alloc();
  return block;
}

void Object::operator delete(void* block) noexcept { Allocator::theAllocator()->free(block); }

}  // namespace Utils
