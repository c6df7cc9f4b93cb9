/*
 * Keeps 16-bit vertex indices sorted by the contents of the vertices they name, so that equal
 * vertices lie side by side. The constructor turns a vertex layout into a list of words to
 * compare, compare walks that list, and the other methods order and bisect by it. The vertices
 * stay in the caller's storage: while an index is listed its contents must not change, and remove
 * must run before they are overwritten, since it finds the entry by them.
 */
#include "vertex_lookup.h"

#include <algorithm>
#include <cstring>

namespace Draw {

namespace {

// Flipping by this bit orders floats as integers: -1.0f (0xBF800000) gets the key 0x407FFFFF and
// 1.0f (0x3F800000) gets 0xBF800000.
const uint32_t kSignBit = 0x80000000u;

// The bit pattern of a float as an unsigned key in the float's total order: negatives reversed below the
// positives, -0 just below +0.
uint32_t floatKey(uint32_t bits) { return (bits & kSignBit) ? ~bits : bits | kSignBit; }

uint32_t wordAt(const void* vertex, uint32_t offset) {
  uint32_t word;
  std::memcpy(&word, static_cast<const char*>(vertex) + offset, sizeof word);
  return word;
}

}  // namespace

VertexLookup::VertexLookup(const CompiledFVF& layout) : stride_(layout.stride()) {
  addFloats(layout.coordOffset(), 3);
  addFloats(layout.normalOffset(), 3);
  addColor(layout.materialColorOffset());
  addColor(layout.primaryColorOffset());
  addColor(layout.secondaryColorOffset());
  for (unsigned int i = 0; i < layout.texCoordCount(); ++i) addFloats(layout.texCoordOffset(i), 2);
  for (unsigned int i = 0; i < layout.blendCount(); ++i) addFloats(layout.blendOffset(i), 1);
}

void VertexLookup::addFloats(int32_t offset, uint32_t count) {
  if (offset == CompiledFVF::kAbsent) return;
  for (uint32_t i = 0; i < count; ++i) words_.push_back({static_cast<uint32_t>(offset) + 4 * i, true});
}

void VertexLookup::addColor(int32_t offset) {
  if (offset != CompiledFVF::kAbsent) words_.push_back({static_cast<uint32_t>(offset), false});
}

int VertexLookup::compare(const void* a, const void* b) const {
  for (const Word& word : words_) {
    uint32_t x = wordAt(a, word.offset), y = wordAt(b, word.offset);
    if (x == y) continue;
    if (word.isFloat) {
      x = floatKey(x);
      y = floatKey(y);
    }
    // Both keys map distinct words to distinct values, so words that differ never tie here.
    return x < y ? -1 : 1;
  }
  return 0;
}

const void* VertexLookup::vertexAt(const void* storage, uint32_t index) const {
  return static_cast<const char*>(storage) + static_cast<size_t>(index) * stride_;
}

void VertexLookup::build(const void* storage, uint32_t count) {
  entries_.resize(count);
  // An entry has 16 bits, so count may be at most 65536.
  for (uint32_t i = 0; i < count; ++i) entries_[i] = static_cast<uint16_t>(i);
  // Stability leaves equal vertices in ascending index order, so search finds the lowest index
  // first.
  std::stable_sort(entries_.begin(), entries_.end(), [&](uint16_t a, uint16_t b) {
    return compare(vertexAt(storage, a), vertexAt(storage, b)) < 0;
  });
}

bool VertexLookup::search(const void* storage, const void* vertex, uint32_t& position) const {
  // Bisection over signed bounds: low is below every candidate, high at or above the first one not before
  // the vertex.
  int64_t low = -1, high = static_cast<int64_t>(entries_.size());
  while (high - low > 1) {
    // Always strictly between the bounds: low -1 and high 2 give 0, so -1 is never used as an
    // index.
    const int64_t middle = (low + high) / 2;
    if (compare(vertexAt(storage, entries_[middle]), vertex) < 0) {
      low = middle;
    } else {
      high = middle;
    }
  }
  position = static_cast<uint32_t>(high);
  // high equals the size when the list is empty or every entry comes before the vertex, so the
  // bound is tested first.
  return high < static_cast<int64_t>(entries_.size()) && compare(vertexAt(storage, entries_[high]), vertex) == 0;
}

void VertexLookup::insert(const void* storage, uint32_t index) {
  uint32_t position = 0;
  // The result does not matter: position is set either way, and a new entry goes ahead of its
  // equals.
  search(storage, vertexAt(storage, index), position);
  insertAt(position, index);
}

void VertexLookup::insertAt(uint32_t position, uint32_t index) {
  entries_.insert(entries_.begin() + position, static_cast<uint16_t>(index));
}

bool VertexLookup::remove(const void* storage, uint32_t index) {
  const void* vertex = vertexAt(storage, index);
  uint32_t position = 0;
  if (!search(storage, vertex, position)) return false;
  for (; position < entries_.size() && compare(vertexAt(storage, entries_[position]), vertex) == 0; ++position) {
    if (entries_[position] != index) continue;
    entries_.erase(entries_.begin() + position);
    return true;
  }
  return false;
}

}  // namespace Draw
