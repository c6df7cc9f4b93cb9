#include "jkstore/packed_values.h"

#include <immintrin.h>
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

constexpr uint32_t kBlockBytes = 16;
typedef unsigned char Block __attribute__((vector_size(kBlockBytes)));

Block blockAt(const char* at) {
  Block block;
  memcpy(&block, at, sizeof block);
  return block;
}

uint64_t eightBytesAt(const char* at) {
  uint64_t bytes;
  memcpy(&bytes, at, sizeof bytes);
  return bytes;
}

uint32_t wordAt(const char* at) {
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(at);
  return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
         (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

bool sameOID(const char* a, const char* b) {
  return eightBytesAt(a) == eightBytesAt(b) && eightBytesAt(a + 8) == eightBytesAt(b + 8);
}

// Whether an OID as written, its tags checked, holds the words of `oid`.
bool holdsOID(const char* at, const OID& oid) {
  return wordAt(at + 2) == oid.machineNum() && wordAt(at + 7) == oid.timeBits() && wordAt(at + 12) == oid.tickBits();
}

// An OID as the writers put it: '@', then its three words, each tagged 'i' and low byte first.
void writeOID(char* at, const OID& oid) {
  *at++ = '@';
  for (uint32_t word : {oid.machineNum(), oid.timeBits(), oid.tickBits()}) {
    *at++ = 'i';
    for (int i = 0; i < 4; ++i) *at++ = static_cast<char>(word >> (8 * i));
  }
}

// Two copies of a word of type T that overlap: the first and the last sizeof(T) of n bytes, n in
// [sizeof(T), 2 sizeof(T)].
template <class T>
inline __attribute__((always_inline)) void copyOverlapping(char* to, const char* from, uint32_t n) {
  T headBytes;
  T tailBytes;
  memcpy(&headBytes, from, sizeof(T));
  memcpy(&tailBytes, from + n - sizeof(T), sizeof(T));
  memcpy(to, &headBytes, sizeof(T));
  memcpy(to + n - sizeof(T), &tailBytes, sizeof(T));
}

// The bytes of a run, which are mostly 1 to 16: copied inline, for a call of the library's copy would take
// longer than the copy.
inline __attribute__((always_inline)) void copyBytes(char* to, const char* from, uint32_t n) {
  if (n >= 8 && n <= 16) {
    copyOverlapping<uint64_t>(to, from, n);
  } else if (n >= 4 && n < 8) {
    copyOverlapping<uint32_t>(to, from, n);
  } else if (n >= 2 && n < 4) {
    copyOverlapping<uint16_t>(to, from, n);
  } else if (n == 1) {
    *to = *from;
  } else {
    memcpy(to, from, n);
  }
}

bool hasByteShuffle() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}

// The records of the first `count` values, each gathered from the sixteen bytes of its value at `window` by
// one shuffle through `mask` and stored sixteen bytes whole: what a store writes past its record is written
// over by the records after it, so the caller gathers only the records whose stores end within the records.
__attribute__((target("ssse3"))) void gatherRecords(const char* first, uint32_t valueSize, uint32_t count,
                                                    uint32_t window, const unsigned char* mask, uint32_t recordSize,
                                                    char* out) {
  const __m128i shuffle = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask));
  const char* bytes = first + window;
  for (uint32_t value = 0; value < count; ++value, bytes += valueSize, out += recordSize) {
    const __m128i gathered = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)), shuffle);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), gathered);
  }
}

}  // namespace

// Every value lies `valueSize` bytes after the one before: the shape's items then sit at the same offsets in
// each, and one pass marks the bytes where any value differs from the first. A value's tags are right when
// the first value's are and no value's tag differs from them.
bool PackedValues::pack(const char* shape, const char* first, const char* end, uint32_t count, Keys keys,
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
  markDifferences(first, valueSize, count, differs);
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

// Marks in `differs` each byte where any of the `count` values of `valueSize` bytes from `first` on differs
// from the first value, sixteen bytes at a time: the whole blocks of a value, then the last sixteen bytes,
// which may overlap the last whole block.
void PackedValues::markDifferences(const char* first, uint32_t valueSize, uint32_t count, unsigned char* differs) {
  if (valueSize < kBlockBytes) {
    for (uint32_t value = 1; value < count; ++value) {
      const char* const bytes = first + uint64_t{value} * valueSize;
      for (uint32_t at = 0; at < valueSize; ++at) differs[at] |= bytes[at] ^ first[at];
    }
    return;
  }
  constexpr uint32_t kMostBlocks = kMostItems * kOIDBytes / kBlockBytes;
  const uint32_t wholeBlocks = valueSize / kBlockBytes;
  const uint32_t tailAt = valueSize - kBlockBytes;
  Block firstBlocks[kMostBlocks];
  Block marks[kMostBlocks] = {};
  for (uint32_t b = 0; b < wholeBlocks; ++b) firstBlocks[b] = blockAt(first + kBlockBytes * b);
  const Block firstTail = blockAt(first + tailAt);
  Block tailMarks = {};
  for (uint32_t value = 1; value < count; ++value) {
    const char* const bytes = first + uint64_t{value} * valueSize;
    for (uint32_t b = 0; b < wholeBlocks; ++b) marks[b] |= blockAt(bytes + kBlockBytes * b) ^ firstBlocks[b];
    tailMarks |= blockAt(bytes + tailAt) ^ firstTail;
  }
  char* const marked = reinterpret_cast<char*>(differs);
  for (uint32_t b = 0; b < wholeBlocks; ++b) {
    marks[b] |= blockAt(marked + kBlockBytes * b);
    memcpy(marked + kBlockBytes * b, &marks[b], kBlockBytes);
  }
  tailMarks |= blockAt(marked + tailAt);
  memcpy(marked + tailAt, &tailMarks, kBlockBytes);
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

// Items kept alike in every value need no run.
void PackedValues::chooseItems(const char* first, const unsigned char* differs, Keys keys, int keyItem) {
  Entries entries;
  for (uint32_t j = 0; j < itemCount_; ++j) {
    bool same = true;
    for (uint32_t at = offsets_[j]; same && at < offsets_[j + 1]; ++at) same = differs[at] == 0;
    if (same) continue;
    Run run = {Run::Kind::Bytes, offsets_[j], static_cast<uint16_t>(offsets_[j + 1] - offsets_[j]), 0};
    if (static_cast<int>(j) == keyItem && itemIsKey(j, first, keys)) {
      run.kind = Run::Kind::Key;
      keyed_ = true;
    } else if (makeDictionary(j, first, entries)) {
      run.kind = Run::Kind::Dictionary;
      run.dictionaryAt = valueSize_ + entries.size - entries.lastSize;
    }
    if (run.kind == Run::Kind::Bytes) {
      keepDifferingBytes(j, differs);
    } else {
      runs_[runCount_++] = run;
    }
  }
  keepRecords(first, entries);
}

// The bytes that every value shares with the first (its tags, and mostly the high bytes of its numbers) come
// from the first value: each span of bytes that differ is a run, joined with a run that ends where it starts.
// Each later item keeps a run of its own in reserve; once only those are left, the item's spans join the
// item's last run, the bytes between them kept as well.
void PackedValues::keepDifferingBytes(uint32_t item, const unsigned char* differs) {
  const uint32_t laterItems = itemCount_ - 1 - item;
  const uint32_t end = offsets_[item + 1];
  bool kept = false;
  for (uint32_t at = offsets_[item]; at < end;) {
    if (differs[at] == 0) {
      ++at;
      continue;
    }
    uint32_t spanEnd = at + 1;
    while (spanEnd < end && differs[spanEnd] != 0) ++spanEnd;
    Run* const last = runCount_ ? &runs_[runCount_ - 1] : nullptr;
    const bool adjoins = last && last->kind == Run::Kind::Bytes && last->at + last->width == at;
    if (adjoins || (kept && runCount_ + laterItems >= kMostRuns)) {
      last->width = static_cast<uint16_t>(spanEnd - last->at);
    } else {
      runs_[runCount_++] = {Run::Kind::Bytes, static_cast<uint16_t>(at), static_cast<uint16_t>(spanEnd - at), 0};
    }
    kept = true;
    at = spanEnd;
  }
}

bool PackedValues::itemIsKey(uint32_t item, const char* first, Keys keys) const {
  if (!keys.given() || shape_[item] != '@') return false;
  for (uint32_t value = 0; value < count_; ++value) {
    if (!holdsOID(first + uint64_t{value} * valueSize_ + offsets_[item], keys[value])) return false;
  }
  return true;
}

// The entries go after the first value in the bytes kept.
bool PackedValues::makeDictionary(uint32_t item, const char* first, Entries& entries) const {
  if (shape_[item] != '@') return false;
  const char* found[kMostDictionaryEntries];
  uint32_t size = 0;
  for (uint32_t value = 0; value < count_; ++value) {
    const char* const bytes = first + uint64_t{value} * valueSize_ + offsets_[item];
    uint32_t entry = 0;
    while (entry < size && !sameOID(found[entry], bytes)) ++entry;
    if (entry < size) continue;
    if (size == kMostDictionaryEntries) return false;
    found[size++] = bytes;
  }
  for (uint32_t entry = 0; entry < size; ++entry) memcpy(entries.bytes + entries.size + entry * kOIDBytes, found[entry], kOIDBytes);
  entries.lastSize = size * kOIDBytes;
  entries.size += entries.lastSize;
  return true;
}

// The first value whole, then the dictionaries, then of each value its runs: the bytes of its own items and
// its dictionary indexes. Each byte of a record copies a byte of its value that the runs name, gathered in one
// pass (by shuffles where the bytes lie within sixteen of the value); a dictionary's index is found after.
void PackedValues::keepRecords(const char* first, const Entries& entries) {
  uint16_t sources[kMostItems * kOIDBytes];
  uint32_t recordSize = 0;
  // The dictionary runs and where their indexes go in a record.
  const Run* dictionaries[kMostItems];
  uint32_t indexAt[kMostItems];
  uint32_t dictionaryCount = 0;
  for (uint32_t r = 0; r < runCount_; ++r) {
    const Run& run = runs_[r];
    if (run.kind == Run::Kind::Bytes) {
      for (uint32_t k = 0; k < run.width; ++k) sources[recordSize++] = static_cast<uint16_t>(run.at + k);
    } else if (run.kind == Run::Kind::Dictionary) {
      dictionaries[dictionaryCount] = &run;
      indexAt[dictionaryCount++] = recordSize;
      sources[recordSize++] = kIndexSlot;
    }
  }
  recordSize_ = recordSize;
  recordsAt_ = valueSize_ + entries.size;
  bytes_.sizeToExact(recordsAt_ + count_ * recordSize);
  char* out = bytes_.data();
  memcpy(out, first, valueSize_);
  memcpy(out + valueSize_, entries.bytes, entries.size);
  const char* const kept = out;
  out += recordsAt_;
  const uint32_t gathered = gatherByShuffles(first, sources, out);
  for (uint32_t value = gathered; value < count_; ++value) {
    const char* const bytes = first + uint64_t{value} * valueSize_;
    char* const record = out + uint64_t{value} * recordSize;
    for (uint32_t k = 0; k < recordSize; ++k) {
      if (sources[k] != kIndexSlot) record[k] = bytes[sources[k]];
    }
  }
  for (uint32_t value = 0; dictionaryCount != 0 && value < count_; ++value) {
    const char* const bytes = first + uint64_t{value} * valueSize_;
    char* const record = out + uint64_t{value} * recordSize;
    for (uint32_t d = 0; d < dictionaryCount; ++d) {
      const Run& run = *dictionaries[d];
      unsigned char entry = 0;
      while (!sameOID(kept + run.dictionaryAt + uint32_t{entry} * kOIDBytes, bytes + run.at)) ++entry;
      record[indexAt[d]] = static_cast<char>(entry);
    }
  }
  waiting_.sizeToExact((count_ + 63) / 64);
  for (uint32_t word = 0; word < waiting_.count(); ++word) waiting_[word] = ~uint64_t{0};
  if (count_ % 64 != 0) waiting_[waiting_.count() - 1] = (uint64_t{1} << (count_ % 64)) - 1;
}

// The records gathered by shuffles, those of the values from the first on whose stores end within the
// records; 0 when the processor has no byte shuffle or a record's bytes do not lie within sixteen bytes of
// its value. Index slots are left 0 for the dictionaries' indexes.
uint32_t PackedValues::gatherByShuffles(const char* first, const uint16_t* sources, char* out) const {
  constexpr uint32_t kWindow = 16;
  if (recordSize_ == 0 || recordSize_ > kWindow || valueSize_ < kWindow || !hasByteShuffle()) return 0;
  uint32_t lowest = valueSize_;
  uint32_t highest = 0;
  for (uint32_t k = 0; k < recordSize_; ++k) {
    if (sources[k] == kIndexSlot) continue;
    if (sources[k] < lowest) lowest = sources[k];
    if (sources[k] > highest) highest = sources[k];
  }
  const uint32_t window = lowest < valueSize_ - kWindow ? lowest : valueSize_ - kWindow;
  if (highest >= window + kWindow) return 0;
  unsigned char mask[kWindow];
  for (uint32_t k = 0; k < kWindow; ++k) {
    const bool fromValue = k < recordSize_ && sources[k] != kIndexSlot;
    mask[k] = fromValue ? static_cast<unsigned char>(sources[k] - window) : 0x80;
  }
  const uint64_t recordBytes = uint64_t{count_} * recordSize_;
  if (recordBytes < kWindow) return 0;
  const uint32_t count = static_cast<uint32_t>((recordBytes - kWindow) / recordSize_ + 1);
  gatherRecords(first, valueSize_, count, window, mask, recordSize_, out);
  return count;
}

void PackedValues::unpack(uint32_t i, Keys keys, DStream& stream) {
  char* const out = stream.bufferToFill(valueSize_);
  const char* const kept = bytes_.data();
  memcpy(out, kept, valueSize_);
  const char* record = kept + recordsAt_ + uint64_t{i} * recordSize_;
  for (uint32_t r = 0; r < runCount_; ++r) {
    const Run& run = runs_[r];
    switch (run.kind) {
      case Run::Kind::Key:
        writeOID(out + run.at, keys[i]);
        break;
      case Run::Kind::Dictionary:
        memcpy(out + run.at, kept + run.dictionaryAt + uint32_t{static_cast<unsigned char>(*record)} * kOIDBytes,
               kOIDBytes);
        ++record;
        break;
      case Run::Kind::Bytes:
        copyBytes(out + run.at, record, run.width);
        record += run.width;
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
  runCount_ = 0;
  keyed_ = false;
  bytes_.purge();
  waiting_.purge();
}
