#include "jkstore/packed_values.h"

#include <string.h>

#include "jkstore/dstream.h"

namespace {

constexpr uint32_t kMostItems = 32;

// One item of a value's shape as the writers put it: `width` bytes in all, of which `runs` runs of `runSize`
// data bytes, each after its own tag, end the item ('@' is its tag, then three tagged words).
struct ItemLayout {
  uint32_t width;
  uint32_t runs;
  uint32_t runSize;
};

// A width of 0 for a letter of no item.
ItemLayout layoutOf(char letter) {
  switch (letter) {
    case '@':
      return {16, 3, 4};
    case 'B':
      return {2, 1, 1};
    case 's':
      return {3, 1, 2};
    case 'i':
      return {5, 1, 4};
    default:
      return {0, 0, 0};
  }
}

uint32_t runStart(const ItemLayout& item, uint32_t run) {
  return item.width - item.runs * (item.runSize + 1) + run * (item.runSize + 1) + 1;
}

// Whether the item's bytes outside its data runs (its tags) are those of `model`.
bool sameTags(const ItemLayout& item, const char* bytes, const char* model) {
  uint32_t at = 0;
  for (uint32_t run = 0; run < item.runs; ++run) {
    for (const uint32_t start = runStart(item, run); at < start; ++at) {
      if (bytes[at] != model[at]) return false;
    }
    at += item.runSize;
  }
  return true;
}

}  // namespace

bool PackedValues::pack(const char* shape, const char* first, const char* end, uint32_t count) {
  clear();
  const size_t items = shape ? strlen(shape) : 0;
  if (items == 0 || items > kMostItems || count == 0) return false;
  uint32_t valueSize = 0;
  for (size_t j = 0; j < items; ++j) {
    const uint32_t width = layoutOf(shape[j]).width;
    if (width == 0) return false;
    valueSize += width;
  }
  if (end < first || static_cast<uint64_t>(end - first) != uint64_t{count} * valueSize) return false;
  uint32_t varying = 0;
  uint32_t recordSize = 0;
  for (uint32_t j = 0, offset = 0; j < items; offset += layoutOf(shape[j]).width, ++j) {
    const ItemLayout item = layoutOf(shape[j]);
    const char* const model = first + offset;
    for (uint32_t value = 1; value < count; ++value) {
      const char* const bytes = model + uint64_t{value} * valueSize;
      if (!sameTags(item, bytes, model)) return false;
      if (memcmp(bytes, model, item.width) != 0) varying |= 1u << j;
    }
    if (varying & (1u << j)) recordSize += item.runs * item.runSize;
  }
  bytes_.resizeUnfilled(valueSize + count * recordSize);
  char* out = const_cast<char*>(static_cast<const char*>(bytes_));
  memcpy(out, first, valueSize);
  out += valueSize;
  for (uint32_t value = 0; value < count; ++value) {
    const char* bytes = first + uint64_t{value} * valueSize;
    for (uint32_t j = 0; j < items; bytes += layoutOf(shape[j]).width, ++j) {
      if ((varying & (1u << j)) == 0) continue;
      const ItemLayout item = layoutOf(shape[j]);
      for (uint32_t run = 0; run < item.runs; ++run, out += item.runSize) {
        memcpy(out, bytes + runStart(item, run), item.runSize);
      }
    }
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
  uint32_t offset = 0;
  for (uint32_t j = 0; shape_[j]; offset += layoutOf(shape_[j]).width, ++j) {
    if ((varying_ & (1u << j)) == 0) continue;
    const ItemLayout item = layoutOf(shape_[j]);
    for (uint32_t run = 0; run < item.runs; ++run, record += item.runSize) {
      memcpy(out + offset + runStart(item, run), record, item.runSize);
    }
  }
}

void PackedValues::clear() {
  shape_ = nullptr;
  varying_ = 0;
  valueSize_ = 0;
  recordSize_ = 0;
  bytes_ = String();
}
