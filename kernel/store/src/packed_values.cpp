#include "jkstore/packed_values.h"

#include <string.h>

#include "jkstore/dstream.h"

namespace {

constexpr uint32_t kMostItems = 32;

// The bytes of one item of a value's shape as the writers put it; 0 for a letter of no item.
uint32_t writtenWidth(char letter) {
  switch (letter) {
    case '@':
      return 16;
    case 'B':
      return 2;
    case 's':
      return 3;
    case 'i':
      return 5;
    default:
      return 0;
  }
}

// Calls `copy(offset, size)` for each run of adjacent items whose bit is set in `varying`, in order.
template <class Copy>
void forEachVaryingRun(const char* shape, uint32_t varying, Copy copy) {
  uint32_t offset = 0;
  uint32_t runStart = 0;
  uint32_t runSize = 0;
  for (uint32_t j = 0; shape[j]; ++j) {
    const uint32_t width = writtenWidth(shape[j]);
    if (varying & (1u << j)) {
      if (runSize == 0) runStart = offset;
      runSize += width;
    } else if (runSize != 0) {
      copy(runStart, runSize);
      runSize = 0;
    }
    offset += width;
  }
  if (runSize != 0) copy(runStart, runSize);
}

}  // namespace

// Every value lies `valueSize` bytes after the one before: the shape's items then sit at the same offsets in
// each, and one pass marks the bytes where any value differs from the first.
bool PackedValues::pack(const char* shape, const char* first, const char* end, uint32_t count) {
  clear();
  const size_t items = shape ? strlen(shape) : 0;
  if (items == 0 || items > kMostItems || count == 0) return false;
  uint32_t valueSize = 0;
  for (size_t j = 0; j < items; ++j) {
    const uint32_t width = writtenWidth(shape[j]);
    if (width == 0) return false;
    valueSize += width;
  }
  if (end < first || static_cast<uint64_t>(end - first) != uint64_t{count} * valueSize) return false;
  unsigned char differs[kMostItems * 16] = {};
  const unsigned char* const model = reinterpret_cast<const unsigned char*>(first);
  for (uint32_t value = 1; value < count; ++value) {
    const unsigned char* const bytes = model + uint64_t{value} * valueSize;
    for (uint32_t at = 0; at < valueSize; ++at) differs[at] |= bytes[at] ^ model[at];
  }
  uint32_t varying = 0;
  uint32_t recordSize = 0;
  for (uint32_t j = 0, offset = 0; j < items; offset += writtenWidth(shape[j]), ++j) {
    const uint32_t width = writtenWidth(shape[j]);
    bool same = true;
    for (uint32_t at = offset; same && at < offset + width; ++at) same = differs[at] == 0;
    if (same) continue;
    varying |= 1u << j;
    recordSize += width;
  }
  bytes_.resizeUnfilled(valueSize + count * recordSize);
  char* out = const_cast<char*>(static_cast<const char*>(bytes_));
  memcpy(out, first, valueSize);
  out += valueSize;
  for (uint32_t value = 0; value < count; ++value) {
    const char* const bytes = first + uint64_t{value} * valueSize;
    forEachVaryingRun(shape, varying, [&](uint32_t offset, uint32_t size) {
      memcpy(out, bytes + offset, size);
      out += size;
    });
  }
  shape_ = shape;
  varying_ = varying;
  valueSize_ = valueSize;
  recordSize_ = recordSize;
  return true;
}

void PackedValues::unpack(uint32_t i, DStream& stream) const {
  char* const out = stream.bufferToFill(valueSize_);
  const char* const model = bytes_;
  memcpy(out, model, valueSize_);
  const char* record = model + valueSize_ + uint64_t{i} * recordSize_;
  forEachVaryingRun(shape_, varying_, [&](uint32_t offset, uint32_t size) {
    memcpy(out + offset, record, size);
    record += size;
  });
}

void PackedValues::clear() {
  shape_ = nullptr;
  varying_ = 0;
  valueSize_ = 0;
  recordSize_ = 0;
  bytes_ = String();
}
