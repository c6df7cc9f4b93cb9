/*
 * Keeps two tables, vertices and wedges, with a small use count for each slot. Adding an entry
 * normally searches an ordered lookup first, then takes a slot from the free list or extends the
 * table; dropping the last counted use puts the slot back on that list, whose links lie in the
 * free entries themselves. The lookups hold only indices and order them by reading the tables, so
 * an entry has to leave its lookup before its slot changes. They are built on first use and
 * dropped when the tables are replaced.
 */
#include "jkworld/valloc.h"

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "jkstore/dstream.h"
#include "jkworld/world_library.h"
#include "jutils/log.h"
#include "stream_values.h"

namespace {

const float kTolerance = 0.001f;
// Entries are named by 16-bit indices.
const uint32_t kMostSlots = 0x10000;
// The index that stands for the entry being looked for in a comparison.
const uint32_t kProbe = 0xFFFFFFFFu;
// A stored vertex: three floats; a stored wedge: its first word, normal, colour and texture coordinates.
const unsigned int kVertexBytes = 12;
const unsigned int kWedgeBytes = 28;

// -1, 0 or 1: values within the tolerance are equal.
int compareCoordinate(float a, float b) {
  // The bound itself counts as equal. 1.0 against 1.0005 gives 0; 1.0 against 1.002 gives -1.
  if (std::fabs(a - b) <= kTolerance) return 0;
  return a < b ? -1 : 1;
}

int compareVertices(const Maths::Vec3<float>& a, const Maths::Vec3<float>& b) {
  for (unsigned int axis = 0; axis < 3; ++axis) {
    const int order = compareCoordinate(a[axis], b[axis]);
    if (order != 0) return order;
  }
  return 0;
}

// The vertex exactly, then u, v and the normal within the tolerance; the colour is not compared.
int compareWedges(const JtWedge& a, const JtWedge& b) {
  if (a.vertex() != b.vertex()) return a.vertex() < b.vertex() ? -1 : 1;
  int order = compareCoordinate(a.texco().x, b.texco().x);
  if (order == 0) order = compareCoordinate(a.texco().y, b.texco().y);
  for (unsigned int axis = 0; order == 0 && axis < 3; ++axis) order = compareCoordinate(a.normal()[axis], b.normal()[axis]);
  return order;
}

// Halves round up; the scaled value is rounded in double precision and the grid point kept as a float.
float snapCoordinate(float value, double scale) {
  return static_cast<float>(std::floor(static_cast<double>(value) * scale + 0.5) / scale);
}

Maths::Vec3<float> snapToGrid(const Maths::Vec3<float>& position) {
  float step = kTolerance;
  double scale = 1.0;
  // Both grow tenfold until the tolerance reaches one: 0.001 takes three rounds, so the scale is
  // 1000. A coordinate of 0.0126 becomes 12.6, rounds to 13 and is stored as 0.013; -0.0126
  // becomes -0.013.
  while (step < 1.0f) {
    step *= 10.0f;
    scale *= 10.0;
  }
  return Maths::Vec3<float>(snapCoordinate(position.x, scale), snapCoordinate(position.y, scale),
                            snapCoordinate(position.z, scale));
}

// A free vertex keeps the next free index in the bits of its x coordinate.
uint32_t nextFree(const Maths::Vec3<float>& vertex) {
  // Link 5 is stored as the bit pattern 5, a tiny float that a numeric conversion would turn into
  // 0, so the bytes are copied.
  uint32_t next;
  std::memcpy(&next, &vertex.x, sizeof next);
  return next;
}

void setNextFree(Maths::Vec3<float>& vertex, uint32_t next) { std::memcpy(&vertex.x, &next, sizeof next); }

// A free wedge keeps it in its first word, the vertex index (indices are 16-bit).
uint32_t nextFree(const JtWedge& wedge) { return wedge.vertex(); }

void setNextFree(JtWedge& wedge, uint32_t next) { wedge.vertex(next); }

// One flag per slot of the table: whether the slot is on the list from `head`; false when the list leaves the
// table or runs into a slot twice.
template <class Entry>
bool markFreeSlots(const Utils::Vector<Entry>& table, uint32_t head, std::vector<uint8_t>& free) {
  free.assign(table.count(), 0);
  // Index 0 ends the list, so slot 0 is never marked. The range is tested before the flag is read,
  // and since no slot is marked twice the walk ends within as many steps as the table has slots.
  // On failure the flags keep what was marked so far.
  for (uint32_t slot = head; slot != 0; slot = nextFree(table[slot])) {
    if (slot >= table.count() || free[slot]) return false;
    free[slot] = 1;
  }
  return true;
}

// The slots on the list from `head`, up to where it leaves the table or has taken as many steps as the table
// has slots.
template <class Entry>
uint32_t freeListLength(const Utils::Vector<Entry>& table, uint32_t head) {
  uint32_t steps = 0;
  // The step limit ends the walk on a list that loops back on itself; the result then equals the
  // table size.
  for (uint32_t slot = head; slot != 0 && slot < table.count() && steps < table.count(); slot = nextFree(table[slot])) {
    ++steps;
  }
  return steps;
}

template <class Entry>
bool onFreeList(const Utils::Vector<Entry>& table, uint32_t head, uint32_t index) {
  uint32_t steps = 0;
  for (uint32_t slot = head; slot != 0 && slot < table.count() && steps < table.count(); slot = nextFree(table[slot])) {
    if (slot == index) return true;
    ++steps;
  }
  return false;
}

void putVertex(char* at, const Maths::Vec3<float>& v) {
  for (unsigned int axis = 0; axis < 3; ++axis) JtWorldStream::putWord(at + 4 * axis, JtWorldStream::bitsOf(v[axis]));
}

Maths::Vec3<float> vertexAt(const char* at) {
  return Maths::Vec3<float>(JtWorldStream::floatOf(JtWorldStream::wordAt(at)), JtWorldStream::floatOf(JtWorldStream::wordAt(at + 4)),
                            JtWorldStream::floatOf(JtWorldStream::wordAt(at + 8)));
}

// The normal takes bytes 4 to 15 and the texture coordinates the last eight of the 28. wedgeAt
// reads the same offsets, so the two change together.
void putWedge(char* at, const JtWedge& w) {
  JtWorldStream::putWord(at, w.vertex());
  putVertex(at + 4, w.normal());
  JtWorldStream::putWord(at + 16, w.color().value());
  JtWorldStream::putWord(at + 20, JtWorldStream::bitsOf(w.texco().x));
  JtWorldStream::putWord(at + 24, JtWorldStream::bitsOf(w.texco().y));
}

JtWedge wedgeAt(const char* at) {
  return JtWedge(JtWorldStream::wordAt(at), Maths::Color4b(JtWorldStream::wordAt(at + 16)), vertexAt(at + 4),
                 Maths::Vec2<float>(JtWorldStream::floatOf(JtWorldStream::wordAt(at + 20)), JtWorldStream::floatOf(JtWorldStream::wordAt(at + 24))));
}

// Free slots are written as they stand, links included, so indices and free list still hold after
// reading back.
unsigned int putTable(DStream& stream, const Utils::Vector<Maths::Vec3<float>>& table) {
  std::string bytes(table.count() * kVertexBytes, 0);
  for (uint32_t i = 0; i < table.count(); ++i) putVertex(&bytes[i * kVertexBytes], table[i]);
  return JtWorldStream::putBytes(stream, table.count(), bytes);
}

unsigned int putTable(DStream& stream, const Utils::Vector<JtWedge>& table) {
  std::string bytes(table.count() * kWedgeBytes, 0);
  for (uint32_t i = 0; i < table.count(); ++i) putWedge(&bytes[i * kWedgeBytes], table[i]);
  return JtWorldStream::putBytes(stream, table.count(), bytes);
}

unsigned int putCounts(DStream& stream, const Utils::Vector<uint8_t>& counts) {
  return stream.writeByteArray(reinterpret_cast<const char*>(counts.data()), counts.count());
}

unsigned int getTable(DStream& stream, Utils::Vector<Maths::Vec3<float>>& table) {
  unsigned int count = 0;
  std::string bytes;
  unsigned int result = JtWorldStream::getTableBytes(stream, kVertexBytes, count, bytes);
  table.clear();
  for (uint32_t i = 0; result == 0 && i < count; ++i) table.add(vertexAt(&bytes[i * kVertexBytes]));
  return result;
}

unsigned int getTable(DStream& stream, Utils::Vector<JtWedge>& table) {
  unsigned int count = 0;
  std::string bytes;
  unsigned int result = JtWorldStream::getTableBytes(stream, kWedgeBytes, count, bytes);
  table.clear();
  for (uint32_t i = 0; result == 0 && i < count; ++i) table.add(wedgeAt(&bytes[i * kWedgeBytes]));
  return result;
}

unsigned int getCounts(DStream& stream, unsigned int count, Utils::Vector<uint8_t>& counts) {
  std::string bytes;
  unsigned int result = JtWorldStream::getBytes(stream, count, 1, bytes);
  counts.clear();
  if (result == 0 && count > 0) counts.add(reinterpret_cast<const uint8_t*>(bytes.data()), count);
  return result;
}

void logRefusal(int line, const char* text) {
  Utils::Log::theLog()->print(Utils::MessageClass::Error, jtWorldLogCategory(), -3, __FILE__, line, "%s", text);
}

}  // namespace

// An ordered set of the indices of live entries, ordered through the table; kProbe names the entry looked for.
template <class Entry, int (*compare)(const Entry&, const Entry&)>
class JtEntryLookup {
 public:
  // The set's order keeps the address of this object, so a lookup must stay where it was made. The
  // table may grow meanwhile, because the set stores indices and not addresses of entries.
  explicit JtEntryLookup(const Utils::Vector<Entry>& table) : set_(Less{this}), table_(table), probe_(nullptr) {}

  void insert(uint32_t index) { set_.insert(index); }
  // Takes out exactly this index, whichever equal entries lie beside it.
  void erase(uint32_t index) {
    // The search goes by the entry's present value in the table, which must still be the one it
    // was inserted with.
    auto range = set_.equal_range(index);
    for (auto at = range.first; at != range.second; ++at) {
      if (*at == index) {
        set_.erase(at);
        return;
      }
    }
  }
  bool find(const Entry& entry, unsigned int& index) {
    // probe_ points at the caller's entry only during this search, where at() hands it out for
    // kProbe. Any one of several equal entries may be found; index is left alone when there is
    // none.
    probe_ = &entry;
    auto at = set_.find(kProbe);
    probe_ = nullptr;
    if (at == set_.end()) return false;
    index = *at;
    return true;
  }

 private:
  struct Less {
    bool operator()(uint32_t a, uint32_t b) const { return compare(lookup->at(a), lookup->at(b)) < 0; }
    const JtEntryLookup* lookup;
  };
  const Entry& at(uint32_t index) const { return index == kProbe ? *probe_ : table_[index]; }

  // A multiset, because entries added directly or changed in place can equal others that are
  // already there.
  std::multiset<uint32_t, Less> set_;
  const Utils::Vector<Entry>& table_;
  const Entry* probe_;
};

class JtVertexAllocator::VertexLookup : public JtEntryLookup<Maths::Vec3<float>, compareVertices> {
  using JtEntryLookup::JtEntryLookup;
};

class JtVertexAllocator::WedgeLookup : public JtEntryLookup<JtWedge, compareWedges> {
  using JtEntryLookup::JtEntryLookup;
};

// Slot 0 of both tables is set aside with a count of 1, which leaves index 0 to mean the end of a
// free list. The lookups skip it, so adding the origin to a new allocator takes slot 1.
JtVertexAllocator::JtVertexAllocator() : firstFreeVertex_(0), firstFreeWedge_(0) {
  vertices_.add(Maths::Vec3<float>(0.0f, 0.0f, 0.0f));
  vertexCounts_.add(1);
  wedges_.add(JtWedge(Maths::Vec3<float>(0.0f, 0.0f, 0.0f)));
  wedgeCounts_.add(1);
}

JtVertexAllocator::JtVertexAllocator(const JtVertexAllocator& other) { copyTables(other); }

JtVertexAllocator& JtVertexAllocator::operator=(const JtVertexAllocator& other) {
  if (this != &other) copyTables(other);
  return *this;
}

JtVertexAllocator::~JtVertexAllocator() = default;

void JtVertexAllocator::copyTables(const JtVertexAllocator& other) {
  // The lookups read the tables for their order, so they go before the tables are replaced. The
  // source's own are bound to its tables and not copied; the next search builds new ones.
  wedgeLookup_.reset();
  vertexLookup_.reset();
  vertices_ = other.vertices_;
  vertexCounts_ = other.vertexCounts_;
  firstFreeVertex_ = other.firstFreeVertex_;
  wedges_ = other.wedges_;
  wedgeCounts_ = other.wedgeCounts_;
  firstFreeWedge_ = other.firstFreeWedge_;
  box_ = other.box_;
}

JtVertexAllocator::VertexLookup& JtVertexAllocator::vertexLookup() {
  if (!vertexLookup_) {
    vertexLookup_.reset(new VertexLookup(vertices_));
    // Free slots are left out because their first word is a link and not a coordinate. A count of
    // 0 does not mean free: a new entry has that count until its first reference.
    const std::vector<uint8_t> free = freeVertexSlots();
    for (uint32_t i = 1; i < vertices_.count(); ++i) {
      if (!free[i]) vertexLookup_->insert(i);
    }
  }
  return *vertexLookup_;
}

JtVertexAllocator::WedgeLookup& JtVertexAllocator::wedgeLookup() {
  if (!wedgeLookup_) {
    wedgeLookup_.reset(new WedgeLookup(wedges_));
    const std::vector<uint8_t> free = freeWedgeSlots();
    for (uint32_t i = 1; i < wedges_.count(); ++i) {
      if (!free[i]) wedgeLookup_->insert(i);
    }
  }
  return *wedgeLookup_;
}

unsigned int JtVertexAllocator::takeVertexSlot(const Maths::Vec3<float>& position) {
  unsigned int index = firstFreeVertex_;
  if (index != 0) {
    // The link is read before the position overwrites it. With head 5 linking to 2, slot 5 is
    // taken and the head becomes 2.
    firstFreeVertex_ = nextFree(vertices_[index]);
    vertices_[index] = position;
    vertexCounts_[index] = 0;
  } else {
    index = vertices_.add(position);
    vertexCounts_.add(0);
  }
  box_.add(position);
  return index;
}

unsigned int JtVertexAllocator::takeWedgeSlot(const JtWedge& wedge) {
  unsigned int index = firstFreeWedge_;
  if (index != 0) {
    firstFreeWedge_ = nextFree(wedges_[index]);
    wedges_[index] = wedge;
    wedgeCounts_[index] = 0;
  } else {
    index = wedges_.add(wedge);
    wedgeCounts_.add(0);
  }
  return index;
}

// Searches with the snapped position, since that is what would be stored. The search builds the
// lookup if needed, so the pointer is set when the new index goes in. The use count is left to
// refVertex.
unsigned int JtVertexAllocator::addVertex(const Maths::Vec3<float>& position) {
  const Maths::Vec3<float> snapped = snapToGrid(position);
  unsigned int index = 0;
  if (findVertex(snapped, index)) return index;
  index = takeVertexSlot(snapped);
  vertexLookup_->insert(index);
  return index;
}

// Skips the search, so equal positions get separate slots. A lookup built afterwards takes them
// all in.
unsigned int JtVertexAllocator::addVertexDirect(const Maths::Vec3<float>& position) {
  return takeVertexSlot(snapToGrid(position));
}

unsigned int JtVertexAllocator::addWedge(const JtWedge& wedge) {
  unsigned int index = 0;
  // An equal wedge may differ in colour; the one already stored keeps its own.
  if (findWedge(wedge, index)) return index;
  index = takeWedgeSlot(wedge);
  wedgeLookup_->insert(index);
  return index;
}

unsigned int JtVertexAllocator::addWedgeDirect(const JtWedge& wedge) { return takeWedgeSlot(wedge); }

bool JtVertexAllocator::findVertex(const Maths::Vec3<float>& position, unsigned int& index) {
  return vertexLookup().find(position, index);
}

bool JtVertexAllocator::findWedge(const JtWedge& wedge, unsigned int& index) {
  return wedgeLookup().find(wedge, index);
}

// The index comes out while the old position still tells where it stands in the set, and goes back
// under the new one. It must name a live slot: in a free one the new x would overwrite the list
// link.
void JtVertexAllocator::setVertex(unsigned int index, const Maths::Vec3<float>& position) {
  VertexLookup& lookup = vertexLookup();
  lookup.erase(index);
  vertices_[index] = position;
  lookup.insert(index);
}

void JtVertexAllocator::setWedge(unsigned int index, const JtWedge& wedge) {
  WedgeLookup& lookup = wedgeLookup();
  lookup.erase(index);
  wedges_[index] = wedge;
  lookup.insert(index);
}

bool JtVertexAllocator::refVertex(unsigned int index) {
  // A count that has reached kSaturated stays there, and false tells the caller that this use was
  // not counted.
  if (vertexCounts_[index] >= kSaturated) return false;
  ++vertexCounts_[index];
  return true;
}

bool JtVertexAllocator::refWedge(unsigned int index) {
  // A freed wedge has a count of 0, and so has a new one; only the free list tells them apart.
  if (isWedgeFree(index)) {
    Utils::Log::theLog()->print(Utils::MessageClass::Error, jtWorldLogCategory(), 0, __FILE__, __LINE__,
                                "Referencing free wedge");
    return false;
  }
  if (wedgeCounts_[index] >= kSaturated) return false;
  ++wedgeCounts_[index];
  return true;
}

// Slot 0 is never freed; nor is an entry whose count saturated, since its uses are no longer known.
void JtVertexAllocator::deleteVertex(unsigned int index) {
  uint8_t& count = vertexCounts_[index];
  // A count of 0 covers a slot already free as well as an entry never referenced, so a second
  // delete cannot put a slot on the list twice.
  if (count == 0 || count >= kSaturated || index == 0) return;
  if (--count != 0) return;
  // The lookup comes first, while x is still a coordinate. The slot freed last is reused first:
  // freeing 3 and then 7 leaves the head at 7, linked to 3, and the next two additions take 7 and
  // then 3.
  if (vertexLookup_) vertexLookup_->erase(index);
  setNextFree(vertices_[index], firstFreeVertex_);
  firstFreeVertex_ = index;
}

// Only the wedge's own count changes; the vertex it names keeps its count.
void JtVertexAllocator::deleteWedge(unsigned int index) {
  uint8_t& count = wedgeCounts_[index];
  if (count == 0 || count >= kSaturated || index == 0) return;
  if (--count != 0) return;
  if (wedgeLookup_) wedgeLookup_->erase(index);
  setNextFree(wedges_[index], firstFreeWedge_);
  firstFreeWedge_ = index;
}

bool JtVertexAllocator::isVertexFree(unsigned int index) const { return onFreeList(vertices_, firstFreeVertex_, index); }

bool JtVertexAllocator::isWedgeFree(unsigned int index) const { return onFreeList(wedges_, firstFreeWedge_, index); }

unsigned int JtVertexAllocator::liveVertexCount() const {
  const uint32_t free = freeListLength(vertices_, firstFreeVertex_);
  // Slot 0 is not counted: 10 slots with 3 free give 6. The comparison keeps the unsigned
  // subtraction from wrapping.
  return vertices_.count() > free ? vertices_.count() - 1 - free : 0;
}

unsigned int JtVertexAllocator::liveWedgeCount() const {
  const uint32_t free = freeListLength(wedges_, firstFreeWedge_);
  return wedges_.count() > free ? wedges_.count() - 1 - free : 0;
}

std::vector<uint8_t> JtVertexAllocator::freeVertexSlots() const {
  std::vector<uint8_t> free;
  markFreeSlots(vertices_, firstFreeVertex_, free);
  return free;
}

std::vector<uint8_t> JtVertexAllocator::freeWedgeSlots() const {
  std::vector<uint8_t> free;
  markFreeSlots(wedges_, firstFreeWedge_, free);
  return free;
}

void JtVertexAllocator::sizeToExact() {
  vertices_.sizeToExact(vertices_.count());
  vertexCounts_.sizeToExact(vertexCounts_.count());
  wedges_.sizeToExact(wedges_.count());
  wedgeCounts_.sizeToExact(wedgeCounts_.count());
}

// unpack reads in this same order; each list of counts follows its table because its length is
// taken from there.
unsigned int JtVertexAllocator::pack(DStream& stream) const {
  putTable(stream, vertices_);
  putCounts(stream, vertexCounts_);
  stream.put(firstFreeVertex_);
  putTable(stream, wedges_);
  putCounts(stream, wedgeCounts_);
  stream.put(firstFreeWedge_);
  return JtWorldStream::put(stream, box_);
}

unsigned int JtVertexAllocator::unpack(DStream& stream) {
  // Everything is read into a separate allocator and copied over only after the checks, so a
  // failure leaves this one's tables as they were.
  JtVertexAllocator read;
  unsigned int result = getTable(stream, read.vertices_);
  if (result == 0) result = getCounts(stream, read.vertices_.count(), read.vertexCounts_);
  if (result == 0) result = stream.get(read.firstFreeVertex_);
  if (result == 0) result = getTable(stream, read.wedges_);
  if (result == 0) result = getCounts(stream, read.wedges_.count(), read.wedgeCounts_);
  if (result == 0) result = stream.get(read.firstFreeWedge_);
  if (result == 0) result = JtWorldStream::get(stream, read.box_);
  if (result != 0) return result;
  std::vector<uint8_t> freeVertices;
  std::vector<uint8_t> freeWedges;
  const bool sized = read.vertices_.count() > 0 && read.vertices_.count() <= kMostSlots && read.wedges_.count() > 0 &&
                     read.wedges_.count() <= kMostSlots;
  if (!sized || !markFreeSlots(read.vertices_, read.firstFreeVertex_, freeVertices) ||
      !markFreeSlots(read.wedges_, read.firstFreeWedge_, freeWedges)) {
    logRefusal(__LINE__, "stored vertex tables out of range");
    return DStream::kCorrupt;
  }
  for (uint32_t i = 0; i < read.wedges_.count(); ++i) {
    // A free wedge is passed over because its first word is a link into the wedge table, not a
    // vertex index.
    if (!freeWedges[i] && read.wedges_[i].vertex() >= read.vertices_.count()) {
      logRefusal(__LINE__, "stored wedge names a vertex out of range");
      return DStream::kCorrupt;
    }
  }
  copyTables(read);
  return 0;
}
