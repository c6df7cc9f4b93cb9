// The indices of a sharing vertex array's vertices in use, sorted by their contents so that an equal vertex is
// found by bisection. Vertices are ordered word by word: positions, normals, the three colours, the texture
// sets and the blend weights; reciprocal w and blend indices do not count. Floats go by the total order of
// their bit patterns (-0 before +0) and colours as unsigned numbers, so equal means identical words.
#pragma once

#include <cstdint>
#include <vector>

#include "jdraw/compiled_fvf.h"

namespace Draw {

class VertexLookup {
 public:
  explicit VertexLookup(const CompiledFVF& layout);

  // Sorts the vertices 0 to count - 1 of the storage into a new lookup.
  void build(const void* storage, uint32_t count);
  // True when an entry holds a vertex equal to this one: position is then the first such entry, else where
  // the vertex would go.
  bool search(const void* storage, const void* vertex, uint32_t& position) const;
  // Places the index at the position of its contents, after any equal entries' first.
  void insert(const void* storage, uint32_t index);
  void insertAt(uint32_t position, uint32_t index);
  // Takes out the entry of this very index among those equal to its contents; false when it has none.
  bool remove(const void* storage, uint32_t index);
  uint32_t at(uint32_t position) const { return entries_[position]; }
  uint32_t count() const { return static_cast<uint32_t>(entries_.size()); }

 private:
  struct Word {
    uint32_t offset;
    bool isFloat;
  };

  // Negative when a comes first, 0 when equal, positive when b does.
  int compare(const void* a, const void* b) const;
  const void* vertexAt(const void* storage, uint32_t index) const;
  void addFloats(int32_t offset, uint32_t count);
  void addColor(int32_t offset);

  uint32_t stride_;
  std::vector<Word> words_;
  std::vector<uint16_t> entries_;
};

}  // namespace Draw
