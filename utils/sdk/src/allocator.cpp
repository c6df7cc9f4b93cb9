/*
 * Gives defaults to allocators that do not handle colours: colour arguments are dropped, colours
 * and colour totals read as 0, and the setters return kNotImplemented.
 */
#include "jutils/allocator.h"

namespace Utils {

namespace {

constexpr unsigned int kNotImplemented = 0x80000001;

}  // namespace

void* Allocator::alloc(std::size_t size, int) { return alloc(size); }

int Allocator::color(const void*) { return 0; }

unsigned int Allocator::setColor(void*, int) { return kNotImplemented; }

// Without an override every block is reported as not valid, even one just allocated.
bool Allocator::valid(const void*) { return false; }

unsigned int Allocator::setDefaultColor(int, int*) { return kNotImplemented; }

int Allocator::defaultColor() { return 0; }

std::size_t Allocator::allocatedColorMemory(int) { return 0; }

std::size_t Allocator::freeColorMemory(int) { return 0; }

void Allocator::adjustColorMemory(int, std::ptrdiff_t) {}

}  // namespace Utils
