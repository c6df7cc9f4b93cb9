// The shared corner data of one triangle mesh: a table of vertex positions and a table of wedges, each with an
// 8-bit reference count per slot and a list of freed slots to reuse. Adds share an entry that is already present
// within 0.001 per coordinate; the lookups that find it are built on first use and never stored.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "jkworld/export.h"
#include "jkworld/polygon.h"
#include "jkworld/wedge.h"
#include "jmaths/box.h"
#include "jmaths/vec.h"
#include "jutils/vector.h"

class DStream;

class JKWORLD_API JtVertexAllocator {
 public:
  // The count at which an entry stops being counted; such an entry is never freed again.
  static constexpr unsigned int kSaturated = 255;

  // Slot 0 of each table is the null entry (vertex (0, 0, 0), the white wedge of vertex 0), counted once.
  JtVertexAllocator();
  // Copies the tables, the free lists and the box; the copy builds its own lookups when it needs them.
  JtVertexAllocator(const JtVertexAllocator& other);
  JtVertexAllocator& operator=(const JtVertexAllocator& other);
  ~JtVertexAllocator();

  // Snaps the position to the 0.001 grid; an equal vertex's index, else a new entry with count 0 (the box grows).
  unsigned int addVertex(const Maths::Vec3<float>& position);
  // Snaps and stores a new entry without looking for an equal one; the lookup does not learn it.
  unsigned int addVertexDirect(const Maths::Vec3<float>& position);
  // An equal wedge's index (the colour is not compared), else a new entry with count 0.
  unsigned int addWedge(const JtWedge& wedge);
  unsigned int addWedgeDirect(const JtWedge& wedge);
  // Whether an equal entry is present, and its index; the probe is not snapped.
  bool findVertex(const Maths::Vec3<float>& position, unsigned int& index);
  bool findWedge(const JtWedge& wedge, unsigned int& index);
  // Overwrite an entry as given (no snap, the box unchanged) and keep the lookups in order.
  void setVertex(unsigned int index, const Maths::Vec3<float>& position);
  void setWedge(unsigned int index, const JtWedge& wedge);

  // Count one more use; false once the count is saturated. refWedge also refuses (and logs) a free wedge.
  bool refVertex(unsigned int index);
  bool refWedge(unsigned int index);
  // Count one use less; at 0 the slot goes on its free list. A saturated count stays as it is.
  void deleteVertex(unsigned int index);
  void deleteWedge(unsigned int index);
  bool isVertexFree(unsigned int index) const;
  bool isWedgeFree(unsigned int index) const;

  Maths::Vec3<float> vertex(unsigned int index) const { return vertices_[index]; }
  JtWedge wedge(unsigned int index) const { return wedges_[index]; }
  const Maths::Vec3<float>& vertexRef(unsigned int index) const { return vertices_[index]; }
  const JtWedge& wedgeRef(unsigned int index) const { return wedges_[index]; }
  unsigned int vertexRefCount(unsigned int index) const { return vertexCounts_[index]; }
  unsigned int wedgeRefCount(unsigned int index) const { return wedgeCounts_[index]; }
  // Table lengths, slot 0 and free slots included.
  unsigned int vertexCount() const { return vertices_.count(); }
  unsigned int wedgeCount() const { return wedges_.count(); }
  // The entries in use: the table's length without slot 0 and the free slots, found by a walk of the free
  // list alone (as far as the list is sound).
  unsigned int liveVertexCount() const;
  unsigned int liveWedgeCount() const;
  // The box of every position added (never shrinks); empty for a new allocator.
  const Maths::Box3f& box() const { return box_; }
  // Trims the tables' storage to their lengths.
  void sizeToExact();

  // Whether each slot is on its free list: a walk of both lists, for the checks of stored data.
  std::vector<uint8_t> freeVertexSlots() const;
  std::vector<uint8_t> freeWedgeSlots() const;

  // The stored form: both tables with their counts and free-list heads, then the box. unpack refuses (with the
  // corrupt-stream code) tables longer than 16-bit indices reach, free lists that leave their table or loop,
  // and live wedges whose vertex is not in the vertex table; the allocator is unchanged then.
  unsigned int pack(DStream& stream) const;
  unsigned int unpack(DStream& stream);

 private:
  class VertexLookup;
  class WedgeLookup;

  unsigned int takeVertexSlot(const Maths::Vec3<float>& position);
  unsigned int takeWedgeSlot(const JtWedge& wedge);
  VertexLookup& vertexLookup();
  WedgeLookup& wedgeLookup();
  void copyTables(const JtVertexAllocator& other);

  Utils::Vector<Maths::Vec3<float>> vertices_;
  Utils::Vector<uint8_t> vertexCounts_;
  uint32_t firstFreeVertex_;
  Utils::Vector<JtWedge> wedges_;
  Utils::Vector<uint8_t> wedgeCounts_;
  uint32_t firstFreeWedge_;
  Maths::Box3f box_;
  std::unique_ptr<WedgeLookup> wedgeLookup_;
  std::unique_ptr<VertexLookup> vertexLookup_;
};
