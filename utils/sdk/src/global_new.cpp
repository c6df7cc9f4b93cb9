// The global allocation operators of the whole process, in every form, over the process allocator. One
// definition serves every library of the process. Failure throws std::bad_alloc after the new-handler had
// its chances; the nothrow forms give null instead.
#include <new>

#include "jutils/export.h"
#include "jutils/process_allocator.h"

namespace {

// Each return of the handler leads to another attempt, so the loop ends only with a block or an
// exception. A handler must therefore free memory, install another handler, throw, or not return
// at all; one that does nothing keeps the loop going while allocation fails.
void* allocateOrThrow(std::size_t size, std::size_t alignment) {
  for (;;) {
    if (void* const block = Utils::processAllocate(size, alignment)) return block;
    // Read anew in each round, so a handler that replaces or removes itself takes effect at once:
    // after set_new_handler(nullptr) the next failure throws.
    const std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

// Goes through the throwing form so that the nothrow operators run the new-handler too. It catches
// everything, because an exception leaving a noexcept function would end the process.
void* allocateOrNull(std::size_t size, std::size_t alignment) noexcept {
  try {
    return allocateOrThrow(size, alignment);
  } catch (...) {
    return nullptr;
  }
}

std::size_t alignmentOf(std::align_val_t alignment) { return static_cast<std::size_t>(alignment); }

}  // namespace

// An alignment of 0 stands for a request in which the caller named none.
JUTILS_API void* operator new(std::size_t size) { return allocateOrThrow(size, 0); }
JUTILS_API void* operator new[](std::size_t size) { return allocateOrThrow(size, 0); }
JUTILS_API void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull(size, 0); }
JUTILS_API void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return allocateOrNull(size, 0);
}
JUTILS_API void* operator new(std::size_t size, std::align_val_t alignment) {
  return allocateOrThrow(size, alignmentOf(alignment));
}
JUTILS_API void* operator new[](std::size_t size, std::align_val_t alignment) {
  return allocateOrThrow(size, alignmentOf(alignment));
}
JUTILS_API void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return allocateOrNull(size, alignmentOf(alignment));
}
JUTILS_API void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return allocateOrNull(size, alignmentOf(alignment));
}

// Every form of delete passes on the pointer alone and drops size and alignment, so processRelease
// has to work out the block by itself. Null is passed on as well.
JUTILS_API void operator delete(void* block) noexcept { Utils::processRelease(block); }
JUTILS_API void operator delete[](void* block) noexcept { Utils::processRelease(block); }
JUTILS_API void operator delete(void* block, std::size_t) noexcept { Utils::processRelease(block); }
JUTILS_API void operator delete[](void* block, std::size_t) noexcept { Utils::processRelease(block); }
// The compiler calls the nothrow forms of delete when a constructor throws after the matching
// nothrow new.
JUTILS_API void operator delete(void* block, const std::nothrow_t&) noexcept { Utils::processRelease(block); }
JUTILS_API void operator delete[](void* block, const std::nothrow_t&) noexcept { Utils::processRelease(block); }
JUTILS_API void operator delete(void* block, std::align_val_t) noexcept { Utils::processRelease(block); }
JUTILS_API void operator delete[](void* block, std::align_val_t) noexcept { Utils::processRelease(block); }
JUTILS_API void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
  Utils::processRelease(block);
}
JUTILS_API void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
  Utils::processRelease(block);
}
JUTILS_API void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept {
  Utils::processRelease(block);
}
JUTILS_API void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept {
  Utils::processRelease(block);
}
