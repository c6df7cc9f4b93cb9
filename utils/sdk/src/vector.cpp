// The untyped vector operations: every element is reached through the table of its type, and elements that
// move as bytes are shifted and copied with memmove and memcpy.
#include "jutils/vector.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace Utils {

namespace {

// Capacity for a need of n elements: small vectors double from their capacity (4 when empty), bigger ones
// take 110 percent of the need plus one.
uint32_t grownCapacity(uint32_t capacity, uint32_t n) {
  if (n > 16) {
    const uint64_t grown = (uint64_t(n) + 1) * 110 / 100;
    return grown > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(grown);
  }
  uint32_t grown = capacity ? capacity : 4;
  while (grown < n) grown *= 2;
  return grown;
}

// A source array that lies inside the vector's own storage is copied aside first: growing or shifting the
// storage would otherwise free or overwrite it while it is being read.
class SourceCopy {
 public:
  SourceCopy(const TemplOps* ops, const void* storage, uint32_t capacity, const void* source, uint32_t n)
      : ops_(ops), copy_(nullptr), source_(source) {
    if (!overlaps(storage, capacity, source, n)) return;
    copy_ = ops->allocate(n);
    for (uint32_t i = 0; i < n; ++i) ops->assign(element(copy_, i), element(source, i));
    source_ = copy_;
  }
  ~SourceCopy() {
    if (copy_) ops_->free(copy_);
  }
  SourceCopy(const SourceCopy&) = delete;
  SourceCopy& operator=(const SourceCopy&) = delete;

  const void* data() const { return source_; }

 private:
  bool overlaps(const void* storage, uint32_t capacity, const void* source, uint32_t n) const {
    if (!storage || !source || !n) return false;
    const uintptr_t begin = reinterpret_cast<uintptr_t>(storage);
    const uintptr_t end = begin + uintptr_t(capacity) * ops_->elementSize;
    const uintptr_t sourceBegin = reinterpret_cast<uintptr_t>(source);
    const uintptr_t sourceEnd = sourceBegin + uintptr_t(n) * ops_->elementSize;
    return sourceBegin < end && begin < sourceEnd;
  }
  void* element(void* array, uint32_t i) const { return static_cast<char*>(array) + size_t(i) * ops_->elementSize; }
  const void* element(const void* array, uint32_t i) const {
    return static_cast<const char*>(array) + size_t(i) * ops_->elementSize;
  }

  const TemplOps* ops_;
  void* copy_;
  const void* source_;
};

const void* arrayElement(const TemplOps* ops, const void* array, uint32_t i) {
  return static_cast<const char*>(array) + size_t(i) * ops->elementSize;
}

// Assigns n elements from `source` to `destination`, front to back or, when they overlap, in the direction
// that reads each source element before it is overwritten.
void moveElements(const TemplOps* ops, char* destination, const char* source, uint32_t n) {
  if (n == 0 || destination == source) return;
  const size_t size = ops->elementSize;
  if (ops->movesAsBytes) {
    std::memmove(destination, source, size_t(n) * size);
  } else if (destination < source) {
    for (uint32_t i = 0; i < n; ++i) ops->assign(destination + i * size, source + i * size);
  } else {
    for (uint32_t i = n; i-- > 0;) ops->assign(destination + i * size, source + i * size);
  }
}

// Moves n elements from `source` to `destination` like moveElements; elements that relocate as bytes go with
// one memmove, and the source slots left outside the destination get default elements made afresh.
void relocateElements(const TemplOps* ops, char* destination, const char* source, uint32_t n) {
  if (ops->movesAsBytes || !ops->relocatesAsBytes) {
    moveElements(ops, destination, source, n);
    return;
  }
  if (n == 0 || destination == source) return;
  const size_t size = ops->elementSize;
  std::memmove(destination, source, size_t(n) * size);
  char* const sourceBegin = const_cast<char*>(source);
  char* const sourceEnd = sourceBegin + size_t(n) * size;
  char* const destinationEnd = destination + size_t(n) * size;
  // The source slots outside the destination: before it when the elements moved up, after it when down.
  char* const leftBegin = destination > sourceBegin ? sourceBegin : std::max(sourceBegin, destinationEnd);
  char* const leftEnd = destination > sourceBegin ? std::min(sourceEnd, destination) : sourceEnd;
  for (char* slot = leftBegin; slot < leftEnd; slot += size) ops->blank(slot);
}

}  // namespace

uint32_t& VectorBase::capacityWord(const TemplOps* ops) const {
  char* object = reinterpret_cast<char*>(const_cast<VectorBase*>(this));
  return *reinterpret_cast<uint32_t*>(object + ops->capacityOffset);
}

void*& VectorBase::storageWord(const TemplOps* ops) const {
  char* object = reinterpret_cast<char*>(const_cast<VectorBase*>(this));
  return *reinterpret_cast<void**>(object + ops->storageOffset);
}

char* VectorBase::slot(const TemplOps* ops, uint32_t index) const {
  return static_cast<char*>(storageWord(ops)) + size_t(index) * ops->elementSize;
}

// Moves the elements from `from` on down to `to`, resets the slots freed at the end and shortens the count.
void VectorBase::shiftDown(const TemplOps* ops, uint32_t to, uint32_t from) {
  const uint32_t removed = from - to;
  if (ops->relocatesAsBytes && !ops->movesAsBytes) {
    for (uint32_t i = to; i < from; ++i) ops->reset(slot(ops, i));
  }
  relocateElements(ops, slot(ops, to), slot(ops, from), count_ - from);
  for (uint32_t i = count_ - removed; i < count_; ++i) ops->reset(slot(ops, i));
  count_ -= removed;
}

uint32_t VectorBase::add(const TemplOps* ops, const void* element) {
  SourceCopy source(ops, storageWord(ops), capacityWord(ops), element, 1);
  resizeFor(ops, count_ + 1);
  ops->assign(slot(ops, count_), source.data());
  return count_++;
}

void VectorBase::add(const TemplOps* ops, const void* array, uint32_t n) {
  if (!n) return;
  SourceCopy source(ops, storageWord(ops), capacityWord(ops), array, n);
  resizeFor(ops, count_ + n);
  moveElements(ops, slot(ops, count_), static_cast<const char*>(source.data()), n);
  count_ += n;
}

void VectorBase::insert(const TemplOps* ops, const void* element, uint32_t index) {
  insert(ops, element, 1, index);
}

void VectorBase::insert(const TemplOps* ops, const void* array, uint32_t n, uint32_t index) {
  if (index >= count_) {
    add(ops, array, n);
    return;
  }
  if (!n) return;
  SourceCopy source(ops, storageWord(ops), capacityWord(ops), array, n);
  resizeFor(ops, count_ + n);
  relocateElements(ops, slot(ops, index + n), slot(ops, index), count_ - index);
  moveElements(ops, slot(ops, index), static_cast<const char*>(source.data()), n);
  count_ += n;
}

bool VectorBase::locate(const TemplOps* ops, const void* element, uint32_t& index) const {
  for (uint32_t i = 0; i < count_; ++i) {
    if (ops->equal(slot(ops, i), element)) {
      index = i;
      return true;
    }
  }
  index = count_;
  return false;
}

bool VectorBase::locateLast(const TemplOps* ops, const void* element, uint32_t& index) const {
  for (uint32_t i = count_; i-- > 0;) {
    if (ops->equal(slot(ops, i), element)) {
      index = i;
      return true;
    }
  }
  index = 0;
  return false;
}

int VectorBase::compare(const TemplOps* ops, const void* array, uint32_t n) const {
  if (n != count_) return 1;
  for (uint32_t i = 0; i < n; ++i) {
    if (!ops->equal(slot(ops, i), arrayElement(ops, array, i))) return 1;
  }
  return 0;
}

bool VectorBase::removeAt(const TemplOps* ops, uint32_t index) {
  if (index >= count_) return false;
  shiftDown(ops, index, index + 1);
  return true;
}

bool VectorBase::removeAtOrdered(const TemplOps* ops, uint32_t index) { return removeAt(ops, index); }

bool VectorBase::removeAt(const TemplOps* ops, uint32_t first, uint32_t last) {
  if (last > count_) last = count_;
  if (first < last) shiftDown(ops, first, last);
  return true;
}

bool VectorBase::remove(const TemplOps* ops, const void* array, uint32_t n) {
  if (array == storageWord(ops) && n == count_) {
    purge(ops);
    return true;
  }
  SourceCopy source(ops, storageWord(ops), capacityWord(ops), array, n);
  bool allFound = true;
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t index;
    if (locate(ops, arrayElement(ops, source.data(), i), index))
      removeAt(ops, index);
    else
      allFound = false;
  }
  return allFound;
}

void VectorBase::sizeTo(const TemplOps* ops, uint32_t n) {
  if (n < count_) {
    const uint32_t capacity = capacityWord(ops);
    for (uint32_t i = n; i < capacity; ++i) ops->reset(slot(ops, i));
  } else {
    resizeFor(ops, n);
  }
  count_ = n;
}

void VectorBase::sizeToExact(const TemplOps* ops, uint32_t n) {
  uint32_t& capacity = capacityWord(ops);
  if (n != capacity) {
    void*& storage = storageWord(ops);
    void* fresh = ops->allocate(n);
    const uint32_t kept = count_ < n ? count_ : n;
    relocateElements(ops, static_cast<char*>(fresh), slot(ops, 0), kept);
    ops->free(storage);
    storage = fresh;
    capacity = n;
  }
  count_ = n;
}

void VectorBase::resizeFor(const TemplOps* ops, uint32_t n) {
  uint32_t& capacity = capacityWord(ops);
  if (n <= capacity) return;
  const uint32_t grown = grownCapacity(capacity, n);
  void*& storage = storageWord(ops);
  void* fresh = ops->allocate(grown);
  relocateElements(ops, static_cast<char*>(fresh), slot(ops, 0), count_);
  ops->free(storage);
  storage = fresh;
  capacity = grown;
}

void VectorBase::purge(const TemplOps* ops) {
  void*& storage = storageWord(ops);
  ops->free(storage);
  storage = nullptr;
  capacityWord(ops) = 0;
  count_ = 0;
}

void VectorBase::clear(const TemplOps* ops) {
  for (uint32_t i = count_; i-- > 0;) ops->reset(slot(ops, i));
  count_ = 0;
}

void VectorBase::vectorCopyOp(const TemplOps* ops, const void* array, uint32_t n) {
  if (array == storageWord(ops)) return;
  SourceCopy source(ops, storageWord(ops), capacityWord(ops), array, n);
  purge(ops);
  resizeFor(ops, n);
  for (uint32_t i = 0; i < n; ++i) ops->assign(slot(ops, i), arrayElement(ops, source.data(), i));
  count_ = n;
}

}  // namespace Utils
