#include "jkstore/packed_values.h"

#include <string.h>

#include <initializer_list>

#include "jkstore/dstream.h"

namespace {

constexpr uint32_t kOIDBytes = 16;

// The bytes of one item of a value's shape as the writers put it; 0 for a letter of no item.
uint32_t writtenWidth(char letter) {
  switch (letter) {
    case '@':
      return kOIDBytes;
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

// An OID as the writers put it: '@', then its three words, each tagged 'i' and low byte first.
void writeOID(char* at, const OID& oid) {
  *at++ = '@';
  for (uint32_t word : {oid.machineNum(), oid.timeBits(), oid.tickBits()}) {
    *at++ = 'i';
    for (int i = 0; i < 4; ++i) *at++ = static_cast<char>(word >> (8 * i));
  }
}

}  // namespace

// Every value lies `valueSize` bytes after the one before: the shape's items then sit at the same offsets in
// each, and one pass marks the bytes where any value differs from the first. A value's tags are right when
// the first value's are and no value's tag differs from them.
bool PackedValues::pack(const char* shape, const char* first, const char* end, uint32_t count, const OID* keys,
                        int keyItem) {
  clear();
  const size_t items = shape ? strlen(shape) : 0;
  if (items == 0 || items > kMostItems || count == 0) return false;
  uint32_t valueSize = 0;
  for (size_t j = 0; j < items; ++j) {
    const uint32_t width = writtenWidth(shape[j]);
    if (width == 0) return false;
    offsets_[j] = static_cast<uint16_t>(valueSize);
    valueSize += width;
  }
  offsets_[items] = static_cast<uint16_t>(valueSize);
  if (end < first || static_cast<uint64_t>(end - first) < uint64_t{count} * valueSize) return false;
  unsigned char differs[kMostItems * kOIDBytes] = {};
  const unsigned char* const model = reinterpret_cast<const unsigned char*>(first);
  for (uint32_t value = 1; value < count; ++value) {
    const unsigned char* const bytes = model + uint64_t{value} * valueSize;
    for (uint32_t at = 0; at < valueSize; ++at) differs[at] |= bytes[at] ^ model[at];
  }
  shape_ = shape;
  itemCount_ = static_cast<uint32_t>(items);
  count_ = count;
  valueSize_ = valueSize;
  if (!checkTags(first, differs)) {
    clear();
    return false;
  }
  chooseItems(first, differs, keys, keyItem);
  return true;
}

bool PackedValues::checkTags(const char* first, const unsigned char* differs) const {
  for (uint32_t j = 0; j < itemCount_; ++j) {
    const uint32_t at = offsets_[j];
    if (first[at] != shape_[j] || differs[at] != 0) return false;
    if (shape_[j] != '@') continue;
    for (uint32_t word = 0; word < 3; ++word) {
      const uint32_t tag = at + 1 + 5 * word;
      if (first[tag] != 'i' || differs[tag] != 0) return false;
    }
  }
  return true;
}

void PackedValues::chooseItems(const char* first, const unsigned char* differs, const OID* keys, int keyItem) {
  Entries entries;
  for (uint32_t j = 0; j < itemCount_; ++j) {
    bool same = true;
    for (uint32_t at = offsets_[j]; same && at < offsets_[j + 1]; ++at) same = differs[at] == 0;
    if (same) {
      items_[j] = Item::Shared;
    } else if (static_cast<int>(j) == keyItem && itemIsKey(j, first, keys)) {
      items_[j] = Item::Key;
      keyed_ = true;
    } else if (makeDictionary(j, first, entries)) {
      items_[j] = Item::Dictionary;
    } else {
      items_[j] = Item::Own;
    }
  }
  keepRecords(first, entries);
}

bool PackedValues::itemIsKey(uint32_t item, const char* first, const OID* keys) const {
  if (!keys || shape_[item] != '@') return false;
  for (uint32_t value = 0; value < count_; ++value) {
    char written[kOIDBytes];
    writeOID(written, keys[value]);
    if (memcmp(written, first + uint64_t{value} * valueSize_ + offsets_[item], kOIDBytes) != 0) return false;
  }
  return true;
}

// The entries go after the first value in the bytes kept.
bool PackedValues::makeDictionary(uint32_t item, const char* first, Entries& entries) {
  if (shape_[item] != '@') return false;
  const char* found[kMostDictionaryEntries];
  uint32_t size = 0;
  for (uint32_t value = 0; value < count_; ++value) {
    const char* const bytes = first + uint64_t{value} * valueSize_ + offsets_[item];
    uint32_t entry = 0;
    while (entry < size && memcmp(found[entry], bytes, kOIDBytes) != 0) ++entry;
    if (entry < size) continue;
    if (size == kMostDictionaryEntries) return false;
    found[size++] = bytes;
  }
  dictionaryAt_[item] = valueSize_ + entries.size;
  for (uint32_t entry = 0; entry < size; ++entry) {
    memcpy(entries.bytes + entries.size, found[entry], kOIDBytes);
    entries.size += kOIDBytes;
  }
  return true;
}

unsigned char PackedValues::dictionaryIndex(uint32_t item, const char* bytes) const {
  const char* const entries = static_cast<const char*>(bytes_) + dictionaryAt_[item];
  unsigned char entry = 0;
  while (memcmp(entries + uint32_t{entry} * kOIDBytes, bytes, kOIDBytes) != 0) ++entry;
  return entry;
}

// The first value whole, then the dictionaries, then of each value its own items' bytes and its dictionary
// indexes, in the order of the shape.
void PackedValues::keepRecords(const char* first, const Entries& entries) {
  uint32_t recordSize = 0;
  for (uint32_t j = 0; j < itemCount_; ++j) {
    if (items_[j] == Item::Own) recordSize += offsets_[j + 1] - offsets_[j];
    if (items_[j] == Item::Dictionary) ++recordSize;
  }
  recordSize_ = recordSize;
  recordsAt_ = valueSize_ + entries.size;
  bytes_.resizeUnfilled(recordsAt_ + count_ * recordSize);
  char* out = const_cast<char*>(static_cast<const char*>(bytes_));
  memcpy(out, first, valueSize_);
  memcpy(out + valueSize_, entries.bytes, entries.size);
  out += recordsAt_;
  for (uint32_t value = 0; value < count_; ++value) {
    const char* const bytes = first + uint64_t{value} * valueSize_;
    for (uint32_t j = 0; j < itemCount_; ++j) {
      const uint32_t width = offsets_[j + 1] - offsets_[j];
      if (items_[j] == Item::Own) {
        memcpy(out, bytes + offsets_[j], width);
        out += width;
      } else if (items_[j] == Item::Dictionary) {
        *out++ = static_cast<char>(dictionaryIndex(j, bytes + offsets_[j]));
      }
    }
  }
  waiting_.sizeToExact((count_ + 63) / 64);
  for (uint32_t word = 0; word < waiting_.count(); ++word) waiting_[word] = ~uint64_t{0};
  if (count_ % 64 != 0) waiting_[waiting_.count() - 1] = (uint64_t{1} << (count_ % 64)) - 1;
}

void PackedValues::unpack(uint32_t i, const OID* keys, DStream& stream) {
  char* const out = stream.bufferToFill(valueSize_);
  const char* const kept = bytes_;
  memcpy(out, kept, valueSize_);
  const char* record = kept + recordsAt_ + uint64_t{i} * recordSize_;
  for (uint32_t j = 0; j < itemCount_; ++j) {
    const uint32_t width = offsets_[j + 1] - offsets_[j];
    switch (items_[j]) {
      case Item::Shared:
        break;
      case Item::Key:
        writeOID(out + offsets_[j], keys[i]);
        break;
      case Item::Dictionary:
        memcpy(out + offsets_[j], kept + dictionaryAt_[j] + uint32_t{static_cast<unsigned char>(*record)} * kOIDBytes,
               kOIDBytes);
        ++record;
        break;
      case Item::Own:
        memcpy(out + offsets_[j], record, width);
        record += width;
        break;
    }
  }
  waiting_[i / 64] &= ~(uint64_t{1} << (i % 64));
}

void PackedValues::clear() {
  shape_ = nullptr;
  itemCount_ = 0;
  count_ = 0;
  valueSize_ = 0;
  recordSize_ = 0;
  recordsAt_ = 0;
  keyed_ = false;
  bytes_ = String();
  waiting_.purge();
}
