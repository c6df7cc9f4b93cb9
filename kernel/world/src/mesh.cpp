/*
 * Builds, edits, reorders, stores and checks an indexed triangle mesh. The list names slots of the
 * triangle table in drawing order, triangles name wedges, wedges name vertices, and unused
 * triangle slots are chained into a free list. Adding or deleting a triangle sets kNeedsInit, and
 * the box, the triangle set-up and the tree are derived again later, by optimize or on demand
 * through upToDate. Saving reorders and refreshes before pack writes, while unpack reads into a
 * scratch mesh and takes it over only after the index checks.
 */
#include "jkworld/mesh.h"

#include <cmath>
#include <mutex>
#include <string>
#include <vector>

#include "jkstore/dstream.h"
#include "jkworld/body.h"
#include "jkworld/cache_mesh.h"
#include "jkworld/load_object.h"
#include "jkworld/surface.h"
#include "jutils/log.h"
#include "stream_values.h"

JT_WORLD_REGISTER_PACKED(JtMesh)

namespace {

// A stored triangle keeps its surface number in one byte, so 0 to 255 is all it can name.
const unsigned int kMostSurfaces = 256;
const unsigned int kCacheSize = 10;
// One byte of flags, one of surface and three wedges of two bytes each.
const unsigned int kTriangleBytes = 8;
const unsigned int kNodeBytes = 8;
const unsigned int kSlotBytes = 2;

const unsigned int kWhite = 0xFFFFFFFFu;
const Maths::Vec2<float> kFaceTexco[4] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};

// Serialises the meshes that queries bring up to date, whatever their thread.
std::mutex& lazyRefreshLock() {
  // One lock serves all meshes. As a function's static it is built on first use, even when several
  // threads arrive together.
  static std::mutex lock;
  return lock;
}

void logRefusal(int line, const char* text) {
  Utils::Log::theLog()->print(Utils::MessageClass::Error, jtWorldLogCategory(), -3, __FILE__, line,
                              "stored mesh refused: %s", text);
}

// The low byte goes first whatever the machine's own order: slot 0x1234 becomes 0x34, 0x12.
std::string slotBytes(const Utils::Vector<uint16_t>& slots) {
  std::string bytes(slots.count() * kSlotBytes, 0);
  for (uint32_t i = 0; i < slots.count(); ++i) {
    bytes[2 * i] = static_cast<char>(slots[i]);
    bytes[2 * i + 1] = static_cast<char>(slots[i] >> 8);
  }
  return bytes;
}

unsigned int getSlots(DStream& stream, Utils::Vector<uint16_t>& slots) {
  unsigned int count = 0;
  std::string bytes;
  const unsigned int result = JtWorldStream::getTableBytes(stream, kSlotBytes, count, bytes);
  for (uint32_t i = 0; result == 0 && i < count; ++i) {
    // The casts to unsigned bytes matter: where char is signed, a byte of 0x80 or more would
    // otherwise widen to a negative number and spoil the upper half. Bytes 0x80, 0x01 give 0x0180.
    slots.add(static_cast<uint16_t>(static_cast<uint8_t>(bytes[2 * i]) | static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
  }
  return result;
}

std::string triangleBytes(const Utils::Vector<JtTriangle>& triangles) {
  std::string bytes(triangles.count() * kTriangleBytes, 0);
  for (uint32_t i = 0; i < triangles.count(); ++i) {
    const JtTriangle& t = triangles[i];
    // Byte 0 holds the flags, byte 1 the surface, and bytes 2 to 7 the wedges with the low byte
    // first. Corner 2 therefore lands in bytes 6 and 7.
    char* at = &bytes[i * kTriangleBytes];
    at[0] = static_cast<char>(t.flags());
    at[1] = static_cast<char>(t.surface());
    for (unsigned int corner = 0; corner < 3; ++corner) {
      at[2 + 2 * corner] = static_cast<char>(t.wedge(corner));
      at[3 + 2 * corner] = static_cast<char>(t.wedge(corner) >> 8);
    }
  }
  return bytes;
}

unsigned int getTriangles(DStream& stream, Utils::Vector<JtTriangle>& triangles) {
  unsigned int count = 0;
  std::string bytes;
  const unsigned int result = JtWorldStream::getTableBytes(stream, kTriangleBytes, count, bytes);
  for (uint32_t i = 0; result == 0 && i < count; ++i) {
    const uint8_t* at = reinterpret_cast<const uint8_t*>(&bytes[i * kTriangleBytes]);
    JtTriangle t(at[2] | at[3] << 8, at[4] | at[5] << 8, at[6] | at[7] << 8, at[1]);
    // The constructor takes only the wedges and the surface, so the stored flags are put in
    // afterwards.
    t.flags(at[0]);
    triangles.add(t);
  }
  return result;
}

std::string nodeBytes(const Utils::Vector<JtPackedNode>& nodes) {
  std::string bytes(nodes.count() * kNodeBytes, 0);
  for (uint32_t i = 0; i < nodes.count(); ++i) {
    JtWorldStream::putWord(&bytes[i * kNodeBytes], nodes[i].word0);
    JtWorldStream::putWord(&bytes[i * kNodeBytes + 4], nodes[i].word1);
  }
  return bytes;
}

// A failed read leaves the table as it was, because the loop runs only on result 0. The same holds
// for the slot and triangle readers.
unsigned int getNodes(DStream& stream, Utils::Vector<JtPackedNode>& nodes) {
  unsigned int count = 0;
  std::string bytes;
  const unsigned int result = JtWorldStream::getTableBytes(stream, kNodeBytes, count, bytes);
  for (uint32_t i = 0; result == 0 && i < count; ++i) {
    JtPackedNode node;
    node.word0 = JtWorldStream::wordAt(&bytes[i * kNodeBytes]);
    node.word1 = JtWorldStream::wordAt(&bytes[i * kNodeBytes + 4]);
    nodes.add(node);
  }
  return result;
}

// The wedges of the cache that stands in for the drawing hardware's: filled in order, then replaced in turn.
class WedgeCache {
 public:
  bool holds(unsigned int wedge) const {
    for (unsigned int i = 0; i < count_; ++i) {
      if (entries_[i] == wedge) return true;
    }
    return false;
  }
  unsigned int misses(const JtTriangle& t) const {
    return (holds(t.wedge(0)) ? 0 : 1) + (holds(t.wedge(1)) ? 0 : 1) + (holds(t.wedge(2)) ? 0 : 1);
  }
  // A wedge already held keeps its place, so entries leave by age of entry and not by last use.
  void add(const JtTriangle& t) {
    for (unsigned int corner = 0; corner < 3; ++corner) {
      if (!holds(t.wedge(corner))) put(t.wedge(corner));
    }
  }
  unsigned int entry(unsigned int i) const { return entries_[i]; }
  unsigned int count() const { return count_; }

 private:
  void put(unsigned int wedge) {
    if (count_ < kCacheSize) {
      entries_[count_++] = wedge;
    } else {
      // Once the cache is full, next_ points at the oldest entry: the eleventh different wedge
      // replaces entry 0, the twelfth entry 1.
      entries_[next_] = wedge;
      next_ = (next_ + 1) % kCacheSize;
    }
  }
  unsigned int entries_[kCacheSize] = {};
  unsigned int count_ = 0;
  unsigned int next_ = 0;
};

// The live triangles in slot order, and for each wedge the positions of the triangles that use it.
struct WedgeUses {
  // A counting sort. Triangles (0,1,2) and (0,2,3) over four wedges are counted as 2, 1, 2, 1,
  // which sums to first = 0, 2, 3, 5, 6. Wedge 2 then owns positions 3 and 4, which hold triangles
  // 0 and 1.
  WedgeUses(const std::vector<JtTriangle>& triangles, unsigned int wedgeCount) : first(wedgeCount + 1, 0) {
    for (const JtTriangle& t : triangles) {
      for (unsigned int corner = 0; corner < 3; ++corner) ++first[t.wedge(corner) + 1];
    }
    for (unsigned int w = 0; w < wedgeCount; ++w) first[w + 1] += first[w];
    positions.resize(first[wedgeCount]);
    // A copy of the range starts that advances while filling, so first keeps the true bounds.
    std::vector<unsigned int> fill(first.begin(), first.end() - 1);
    for (unsigned int i = 0; i < triangles.size(); ++i) {
      for (unsigned int corner = 0; corner < 3; ++corner) positions[fill[triangles[i].wedge(corner)]++] = i;
    }
  }
  std::vector<unsigned int> first;
  std::vector<unsigned int> positions;
};

// The order of the cache scan: after the first triangle, the earliest triangle not yet output that misses at
// most one cached wedge, else the earliest that misses two, else the earliest not yet output. Only triangles
// that use a cached wedge can miss fewer than three, so only they are counted.
std::vector<unsigned int> cacheOrder(const std::vector<JtTriangle>& triangles, unsigned int wedgeCount) {
  const unsigned int n = static_cast<unsigned int>(triangles.size());
  const WedgeUses uses(triangles, wedgeCount);
  std::vector<uint8_t> done(n, 0);
  std::vector<unsigned int> order;
  order.reserve(n);
  WedgeCache cache;
  // This only moves forward, so finding the fallback costs one pass over all triangles in total.
  // While the order is incomplete an open triangle exists, which stops the inner loop.
  unsigned int earliest = 0;
  while (order.size() < n) {
    while (done[earliest]) ++earliest;
    // The value n means that no candidate was found.
    unsigned int bestLow = n;
    unsigned int bestTwo = n;
    for (unsigned int c = 0; c < cache.count(); ++c) {
      const unsigned int w = cache.entry(c);
      for (unsigned int u = uses.first[w]; u < uses.first[w + 1]; ++u) {
        const unsigned int candidate = uses.positions[u];
        // A candidate at or past bestLow can no longer win: a later one with few misses loses to
        // it, and one that misses two is not considered once bestLow is set.
        if (done[candidate] || (candidate >= bestLow)) continue;
        const unsigned int misses = cache.misses(triangles[candidate]);
        if (misses <= 1) {
          bestLow = candidate;
        } else if (misses == 2 && candidate < bestTwo) {
          bestTwo = candidate;
        }
      }
    }
    // With triangles (0,1,2), (3,4,5), (1,2,3) the first fills the cache with 0, 1, 2. The third
    // misses only wedge 3 and goes next, so the order is 0, 2, 1.
    const unsigned int next = bestLow < n ? bestLow : bestTwo < n ? bestTwo : earliest;
    done[next] = 1;
    order.push_back(next);
    cache.add(triangles[next]);
  }
  return order;
}

}  // namespace

JtMesh::JtMesh() : JtGeom(0u), meshFlags_(0), firstFreeTriangle_(kNoTriangle) {
  setLightable(true);
  setVisible(true);
  setIntersectable(true);
  setCollider(true);
  setCollidee(true);
  setBoundsEvent(true);
}

// The capabilities are not switched on here; unpack sets them from the stream.
JtMesh::JtMesh(JtRegBlank* blank) : JtGeom(blank), meshFlags_(0), firstFreeTriangle_(kNoTriangle) {}

// Building and editing -------------------------------------------------------------------------------------

unsigned int JtMesh::addVertex(const Maths::Vec3<float>& position) {
  modified(true);
  return vertices_.addVertex(position);
}

unsigned int JtMesh::addWedge(const JtWedge& wedge) {
  modified(true);
  return vertices_.addWedge(wedge);
}

unsigned int JtMesh::addSurface(const JtOIDRef<JtSurface>& surface) {
  // A surface already present gives back its index, so the mesh is not marked as changed for it.
  for (uint32_t i = 0; i < surfaces_.count(); ++i) {
    if (surfaces_[i] == surface) return i;
  }
  modified(true);
  return surfaces_.add(surface);
}

unsigned int JtMesh::triangleAdd(unsigned int w0, unsigned int w1, unsigned int w2, unsigned int surface) {
  // A triangle that names a wedge twice has no area and is refused: (4,4,5) gives kNoTriangle.
  if (w0 == w1 || w1 == w2 || w0 == w2) return kNoTriangle;
  unsigned int slot = firstFreeTriangle_;
  if (slot != kNoTriangle) {
    // The link must be read before the new triangle overwrites the slot that holds it.
    firstFreeTriangle_ = triangles_[slot].nextFree();
    triangles_[slot] = JtTriangle(w0, w1, w2, surface);
  } else {
    // The slot number kNoTriangle stands for none and ends the free list, so the table must stop
    // short of it.
    if (triangles_.count() >= kNoTriangle) return kNoTriangle;
    slot = triangles_.add(JtTriangle(w0, w1, w2, surface));
  }
  triangleRefWedges(slot);
  meshFlags_ |= kNeedsInit;
  treeBuiltHere_ = false;
  // The answer is the position in the list, not the slot; triangleDelete and triangleSetSurface
  // expect the position.
  return list_.add(static_cast<uint16_t>(slot));
}

void JtMesh::triangleDelete(unsigned int position) {
  const unsigned int slot = list_[position];
  const unsigned int last = list_.count() - 1;
  // The last entry fills the gap, so its position changes: deleting position 1 of 5, 7, 9, 2
  // leaves 5, 2, 9. The position must name a present triangle, as an empty list would wrap last.
  list_[position] = list_[last];
  list_.removeAt(last);
  // The wedges are released while the slot still holds them, since the free list's link then
  // overwrites part of the triangle.
  triangleDerefWedges(slot);
  triangles_[slot].nextFree(firstFreeTriangle_);
  firstFreeTriangle_ = slot;
  meshFlags_ |= kNeedsInit;
  treeBuiltHere_ = false;
}

void JtMesh::triangleSetSurface(unsigned int position, unsigned int surface) {
  // The shape stays the same, so neither the box nor the tree needs renewing.
  triangles_[list_[position]].surface(surface);
}

// Each corner counts once on its wedge and once on the vertex behind it. triangleDerefWedges gives
// back exactly these counts.
void JtMesh::triangleRefWedges(unsigned int slot) {
  const JtTriangle& t = triangles_[slot];
  for (unsigned int corner = 0; corner < 3; ++corner) {
    vertices_.refVertex(vertices_.wedgeRef(t.wedge(corner)).vertex());
    vertices_.refWedge(t.wedge(corner));
  }
}

void JtMesh::triangleDerefWedges(unsigned int slot) {
  const JtTriangle& t = triangles_[slot];
  // The vertices go first because they are found through the wedges; once a wedge is given up, its
  // vertex can no longer be relied on.
  for (unsigned int corner = 0; corner < 3; ++corner) vertices_.deleteVertex(vertices_.wedgeRef(t.wedge(corner)).vertex());
  for (unsigned int corner = 0; corner < 3; ++corner) vertices_.deleteWedge(t.wedge(corner));
}

// Splits the quad along the diagonal from corner 0 to corner 2. Each face asks for its own wedges,
// because the normal and texture corners differ from those of its neighbours.
void JtMesh::addFace(const Maths::Vec3<float> corners[4], const Maths::Vec3<float>& normal, unsigned int color,
                     unsigned int surface) {
  unsigned int wedges[4];
  for (unsigned int i = 0; i < 4; ++i) {
    const unsigned int vertex = addVertex(corners[i]);
    wedges[i] = addWedge(JtWedge(vertex, Maths::Color4b(color), normal, kFaceTexco[i]));
  }
  triangleAdd(wedges[0], wedges[1], wedges[2], surface);
  triangleAdd(wedges[0], wedges[2], wedges[3], surface);
}

void JtMesh::addBox(const Maths::Box3f& box, const JtOIDRef<JtSurface>& surface) {
  const unsigned int s = addSurface(surface);
  const float x0 = box.min.x, y0 = box.min.y, z0 = box.min.z;
  const float x1 = box.max.x, y1 = box.max.y, z1 = box.max.z;
  using V = Maths::Vec3<float>;
  // The corners run anticlockwise seen from outside, and each row belongs to the normal of the
  // same index. For the top face the edges (1,0,0) and (0,0,-1) have the cross product (0,1,0).
  // Six faces give twelve triangles.
  const V faces[6][4] = {{V(x0, y1, z1), V(x1, y1, z1), V(x1, y1, z0), V(x0, y1, z0)},
                         {V(x0, y0, z1), V(x0, y0, z0), V(x1, y0, z0), V(x1, y0, z1)},
                         {V(x0, y1, z1), V(x0, y1, z0), V(x0, y0, z0), V(x0, y0, z1)},
                         {V(x1, y1, z0), V(x1, y1, z1), V(x1, y0, z1), V(x1, y0, z0)},
                         {V(x0, y1, z0), V(x1, y1, z0), V(x1, y0, z0), V(x0, y0, z0)},
                         {V(x1, y1, z1), V(x0, y1, z1), V(x0, y0, z1), V(x1, y0, z1)}};
  const V normals[6] = {V(0, 1, 0), V(0, -1, 0), V(-1, 0, 0), V(1, 0, 0), V(0, 0, -1), V(0, 0, 1)};
  for (unsigned int f = 0; f < 6; ++f) addFace(faces[f], normals[f], kWhite, s);
}

void JtMesh::addRod(const Maths::Vec3<float>& from, const Maths::Vec3<float>& to, float radius,
                    const JtOIDRef<JtSurface>& surface) {
  const unsigned int s = addSurface(surface);
  using V = Maths::Vec3<float>;
  // The two ends must differ, or the axis has no direction.
  V a = to - from;
  a.normalize();
  // The helper must not run along the axis, or the cross product would shrink towards zero. A rod
  // along y therefore takes z instead.
  const V up = std::fabs(a.y) > 0.9f ? V(0, 0, 1) : V(0, 1, 0);
  V s1 = Maths::cross(up, a);
  s1.normalize();
  const V s2 = Maths::cross(a, s1);
  // The section is a square of side twice the radius, so radius 1 puts the corners about 1.41 from
  // the axis. Neighbouring entries are neighbouring corners, which the face table relies on.
  const V offsets[4] = {(s2 + s1) * radius, (s2 - s1) * radius, (-s2 - s1) * radius, (-s2 + s1) * radius};
  const V A0 = from + offsets[0], B0 = from + offsets[1], C0 = from + offsets[2], D0 = from + offsets[3];
  const V A1 = to + offsets[0], B1 = to + offsets[1], C1 = to + offsets[2], D1 = to + offsets[3];
  const V faces[6][4] = {{A0, D0, C0, B0}, {A1, B1, C1, D1}, {A0, A1, D1, D0},
                         {B1, B0, C0, C1}, {A0, B0, B1, A1}, {C0, D0, D1, C1}};
  const V normals[6] = {-a, a, s1, -s1, s2, -s2};
  const unsigned int colors[6] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u, 0xFFFF00FFu, 0xFF00FFFFu};
  for (unsigned int f = 0; f < 6; ++f) addFace(faces[f], normals[f], colors[f], s);
}

// The live triangles move to slots 0 up in the cache order, which becomes the drawing order; the slots past
// them are dropped, so the free list is empty.
void JtMesh::optimize() {
  if (list_.count() == 0) return;
  std::vector<uint8_t> live(triangles_.count(), 0);
  for (uint32_t i = 0; i < list_.count(); ++i) live[list_[i]] = 1;
  // Live triangles are packed in slot order, and the indices in the cache order refer to this
  // packed array.
  std::vector<JtTriangle> ordered;
  ordered.reserve(list_.count());
  for (uint32_t slot = 0; slot < triangles_.count(); ++slot) {
    if (live[slot]) ordered.push_back(triangles_[slot]);
  }
  const std::vector<unsigned int> order = cacheOrder(ordered, vertices_.wedgeCount());
  // Maps old slots to new ones in two steps, first to the packed position and then through placed.
  // Entries of free slots carry no meaning.
  std::vector<uint16_t> newSlots(triangles_.count(), 0);
  for (uint32_t slot = 0, position = 0; slot < triangles_.count(); ++slot) {
    if (live[slot]) newSlots[slot] = static_cast<uint16_t>(position++);
  }
  std::vector<uint16_t> placed(order.size(), 0);
  // Inverts the order: 1, 2, 0 says which triangle is drawn when, and placed becomes 2, 0, 1,
  // saying where each one went.
  for (unsigned int i = 0; i < order.size(); ++i) placed[order[i]] = static_cast<uint16_t>(i);
  for (uint16_t& slot : newSlots) slot = placed[slot];
  triangles_.clear();
  list_.clear();
  for (unsigned int i = 0; i < order.size(); ++i) {
    triangles_.add(ordered[order[i]]);
    list_.add(static_cast<uint16_t>(i));
  }
  firstFreeTriangle_ = kNoTriangle;
  if (!(caps() & kIntersectable)) {
    forgetRayIndex();
  } else if (treeCurrent()) {
    // The triangles themselves are unchanged, so a current tree keeps its shape and needs only the
    // new slot numbers.
    renumberTree(newSlots);
  } else {
    deleteIntersectionTree();
    // The triangle set-up and the box come before the tree, the same order that refresh follows.
    if (meshFlags_ & kNeedsInit) init();
    buildIntersectionTree();
  }
}

// Capabilities -----------------------------------------------------------------------------------------------

unsigned int JtMesh::setVisible(bool on) {
  setBit(kVisible, on);
  // Visibility and the disabled state are kept as opposites.
  return setDisabled(!on);
}

unsigned int JtMesh::setIntersectable(bool on) {
  const bool was = (caps() & kIntersectable) != 0;
  setBit(kIntersectable, on);
  // Asking for the present state must not rebuild or drop the tree, nor mark the mesh as changed.
  if (was == on) return 0;
  if (on) {
    buildIntersectionTree();
  } else {
    deleteIntersectionTree();
  }
  modified(true);
  return 0;
}

CacheGeom* JtMesh::createRenderable(JtGeomCache* cache) { return new CacheMesh(cache, *this); }

void JtMesh::disabled(bool off, JtBody* body) {
  // With a body given, only that body is hidden or shown and the mesh's own state stays.
  if (body) {
    body->setVisible(!off);
    return;
  }
  setVisible(!off);
  setDisabled(off);
}

// Bringing up to date ----------------------------------------------------------------------------------------

// Only live triangles are set up: a free slot's first word is the free list's link, which the set-up of its
// flag byte would overwrite.
void JtMesh::init() {
  // The ray index is dropped before the triangle data changes under it.
  forgetRayIndex();
  initTrianglesAndBox();
  meshFlags_ &= ~kNeedsInit;
}

void JtMesh::initTrianglesAndBox() {
  treeBuiltHere_ = false;
  for (uint32_t i = 0; i < list_.count(); ++i) triangles_[list_[i]].init(vertices_);
  // Vertex 0 takes no part in the box. While there is no other vertex, the previous box stays.
  if (vertices_.vertexCount() > 1) {
    Maths::Box3f box;
    for (uint32_t i = 1; i < vertices_.vertexCount(); ++i) box.add(vertices_.vertexRef(i));
    box_ = box;
  }
}

// Queries on several threads may meet a mesh that is not up to date: the first brings it up to date while the
// others wait, and kNeedsInit is cleared only once the box and the trees are in place, so that a query that
// finds it clear reads finished tables. The flags are read and changed atomically while others may read them.
void JtMesh::refresh() {
  // The quick way out for a mesh already up to date, without the lock. The acquire pairs with the
  // release at the end, so the finished tables are visible too.
  if ((__atomic_load_n(&meshFlags_, __ATOMIC_ACQUIRE) & kNeedsInit) == 0) return;
  const std::lock_guard<std::mutex> refreshing(lazyRefreshLock());
  // A thread that waited for the lock finds the work done by the one before it and must not repeat
  // it.
  if ((meshFlags_ & kNeedsInit) == 0) return;
  initTrianglesAndBox();
  if (caps() & kIntersectable) buildIntersectionTree();
  // Relaxed is enough here, because the release that follows publishes this bit as well.
  if (collisionCaps()) __atomic_fetch_or(&meshFlags_, kOverlapTree, __ATOMIC_RELAXED);
  __atomic_fetch_and(&meshFlags_, ~kNeedsInit, __ATOMIC_RELEASE);
}

// A mesh is changed through const queries only to bring its derived state up to date.
void JtMesh::upToDate() const { const_cast<JtMesh*>(this)->refresh(); }

Maths::Box3f JtMesh::box() const {
  // The box may be stale after an edit, so it is brought up to date before it is copied out.
  upToDate();
  return box_;
}

// Tries the live triangles one by one without the tree. The answer is only yes or no: the
// intersection record is left unfilled.
bool JtMesh::sphereIntersect(const Maths::Sphere3f& sphere, JtIntersection&) const {
  if (!collisionCaps()) return false;
  for (uint32_t i = 0; i < list_.count(); ++i) {
    const JtTriangle& t = triangles_[list_[i]];
    Maths::Plane4f plane;
    t.plane(vertices_, plane);
    const float distance = plane.distance(sphere.centre);
    // A sphere that does not reach the triangle's plane cannot touch the triangle: with radius 2,
    // distances of 3 and -3 are both skipped before the corners are fetched.
    if (distance > sphere.radius || distance < -sphere.radius) continue;
    Maths::Vec3<float> corners[3];
    for (unsigned int corner = 0; corner < 3; ++corner) {
      corners[corner] = vertices_.vertexRef(vertices_.wedgeRef(t.wedge(corner)).vertex());
    }
    if (sphere.intersects(corners)) return true;
  }
  return false;
}

// Loading and saving -------------------------------------------------------------------------------------------

void JtMesh::postLoad(Utils::Vector<JtOIDRefBase>& releasable) {
  for (uint32_t i = 0; i < surfaces_.count(); ++i) {
    // The protector holds the surface while its own postLoad runs; one that cannot be had is
    // passed over.
    JtProtector<JtSurface> surface(surfaces_[i].demand());
    if (surface.valid()) surface->postLoad(releasable);
  }
  // A mesh that came with a built tree does not add itself to the list.
  if ((meshFlags_ & kTreeBuilt) == 0) releasable.add(JtStorableBase::self());
}

void JtMesh::saving() {
  // Goes first because it drops free slots and may rebuild the tree, so the tables are trimmed to
  // their final counts.
  optimize();
  surfaces_.sizeToExact(surfaces_.count());
  triangles_.sizeToExact(triangles_.count());
  list_.sizeToExact(list_.count());
  nodes_.sizeToExact(nodes_.count());
  leaves_.sizeToExact(leaves_.count());
  vertices_.sizeToExact();
  // optimize leaves kNeedsInit set on a mesh that is not intersectable and returns early on an
  // empty one, so the derived state is settled here before it is packed.
  upToDate();
}

// The field order is the stored format and has to match unpack. The box and the tree are stored as
// well, so a loaded mesh can use them without deriving them again.
unsigned int JtMesh::pack(DStream& stream) const {
  stream.put(caps());
  stream.put(meshFlags_);
  stream.put(surfaces_.count());
  for (uint32_t i = 0; i < surfaces_.count(); ++i) stream.put(surfaces_[i]);
  JtWorldStream::putBytes(stream, triangles_.count(), triangleBytes(triangles_));
  stream.put(firstFreeTriangle_);
  JtWorldStream::putBytes(stream, list_.count(), slotBytes(list_));
  JtWorldStream::put(stream, box_);
  JtWorldStream::putBytes(stream, nodes_.count(), nodeBytes(nodes_));
  JtWorldStream::putBytes(stream, leaves_.count(), slotBytes(leaves_));
  return vertices_.pack(stream);
}

// Read into a blank mesh and taken only when every index it holds stays inside its table.
unsigned int JtMesh::unpack(DStream& stream) {
  // The cast picks the blank constructor, which does not switch on capabilities or build a tree.
  JtMesh read(static_cast<JtRegBlank*>(nullptr));
  unsigned int caps = 0;
  unsigned int surfaceCount = 0;
  unsigned int result = stream.get(caps);
  if (result == 0) result = stream.get(read.meshFlags_);
  if (result == 0) result = stream.get(surfaceCount);
  // The count is checked against the stream before the loop, so an absurd number is refused before
  // references are added.
  if (result == 0) result = stream.checkCount(surfaceCount, 1);
  for (unsigned int i = 0; result == 0 && i < surfaceCount; ++i) {
    JtOIDRefBase surface;
    result = stream.get(surface);
    read.surfaces_.add(JtOIDRef<JtSurface>(surface));
  }
  if (result == 0) result = getTriangles(stream, read.triangles_);
  if (result == 0) result = stream.get(read.firstFreeTriangle_);
  if (result == 0) result = getSlots(stream, read.list_);
  if (result == 0) result = JtWorldStream::get(stream, read.box_);
  if (result == 0) result = getNodes(stream, read.nodes_);
  if (result == 0) result = getSlots(stream, read.leaves_);
  if (result == 0) result = read.vertices_.unpack(stream);
  if (result != 0) return result;
  if (!read.storedIndicesValid()) return DStream::kCorrupt;
  // Set directly on the base: setIntersectable would build or delete a tree instead of keeping the
  // stored one.
  JtGeomCaps::setCaps(caps);
  meshFlags_ = read.meshFlags_;
  surfaces_ = read.surfaces_;
  triangles_ = read.triangles_;
  firstFreeTriangle_ = read.firstFreeTriangle_;
  list_ = read.list_;
  box_ = read.box_;
  nodes_ = read.nodes_;
  leaves_ = read.leaves_;
  vertices_ = read.vertices_;
  // The tree now comes from the stream and was not built by this object.
  treeBuiltHere_ = false;
  forgetRayIndex();
  return 0;
}

bool JtMesh::storedIndicesValid() const {
  if (surfaces_.count() > kMostSurfaces || triangles_.count() > kNoTriangle) {
    logRefusal(__LINE__, "too many surfaces or triangle slots");
    return false;
  }
  // Each slot starts at 0 and may be marked once, as free or as live. Any second visit shows a
  // loop, a repeat or an overlap of the two lists.
  std::vector<uint8_t> state(triangles_.count(), 0);
  const uint8_t kFree = 1;
  const uint8_t kLive = 2;
  // The marks also guarantee an end: a chain 3, 5, 3 is refused when it meets slot 3 again.
  for (uint32_t slot = firstFreeTriangle_; slot != kNoTriangle; slot = triangles_[slot].nextFree()) {
    if (slot >= triangles_.count() || state[slot]) {
      logRefusal(__LINE__, "free list out of range or looping");
      return false;
    }
    state[slot] = kFree;
  }
  const std::vector<uint8_t> freeWedges = vertices_.freeWedgeSlots();
  for (uint32_t i = 0; i < list_.count(); ++i) {
    const unsigned int slot = list_[i];
    if (slot >= triangles_.count() || state[slot]) {
      logRefusal(__LINE__, "triangle list names a free, repeated or missing slot");
      return false;
    }
    state[slot] = kLive;
    const JtTriangle& t = triangles_[slot];
    // Each of these selects one of three, so 3 would index past the end.
    const bool flagsValid = t.firstAxis() <= 2 && t.secondAxis() <= 2 && t.index() <= 2;
    const bool surfaceValid = t.surface() < surfaces_.count();
    bool wedgesValid = true;
    for (unsigned int corner = 0; corner < 3; ++corner) {
      // The range test stands first because it guards the lookup in freeWedges.
      wedgesValid = wedgesValid && t.wedge(corner) < vertices_.wedgeCount() && !freeWedges[t.wedge(corner)];
    }
    if (!flagsValid || !surfaceValid || !wedgesValid) {
      logRefusal(__LINE__, "triangle with a wedge, surface or flag out of range");
      return false;
    }
  }
  // Reduces the marks to live or not for the tree check. A slot in neither list counts as not
  // live.
  for (uint32_t slot = 0; slot < state.size(); ++slot) state[slot] = state[slot] == kLive ? 1 : 0;
  return storedTreeValid(state);
}

bool JtMesh::storedTreeValid(const std::vector<uint8_t>& live) const {
  const unsigned int count = nodes_.count();
  // A mesh that claims a built tree must have at least a root node.
  if (count > JtPackedNode::kMostNodes || ((meshFlags_ & kTreeBuilt) && count == 0)) {
    logRefusal(__LINE__, "tree size out of range");
    return false;
  }
  const auto liveSlot = [&live](unsigned int slot) { return slot < live.size() && live[slot]; };
  for (unsigned int i = 0; i < count; ++i) {
    const JtPackedNode& node = nodes_[i];
    bool valid = true;
    if (!node.leaf()) {
      // Children must come after their parent, so each step down raises the index and a walk
      // cannot circle. Node 4 with child 2 or child 4 is refused.
      valid = node.axis() <= 2 && node.child(0) > i && node.child(1) > i && node.child(0) < count &&
              node.child(1) < count;
    } else if (node.count() >= 4) {
      // Leaves of four or more keep their slots in the shared table from word1 on. Subtracting
      // avoids a sum that could wrap: with 10 entries, start 8 and count 3, 3 exceeds the 2 that
      // remain.
      valid = node.word1 <= leaves_.count() && node.count() <= leaves_.count() - node.word1;
      for (unsigned int k = 0; valid && k < node.count(); ++k) valid = liveSlot(leaves_[node.word1 + k]);
    } else if (node.count() > 0) {
      // Leaves of one to three keep their slots in the node itself, two of them packed into word1.
      // Only the first count of them are checked, and an empty leaf passes with no check.
      const unsigned int slots[3] = {node.firstSlot(), node.word1 & 0xFFFF, node.word1 >> 16};
      for (unsigned int k = 0; valid && k < node.count(); ++k) valid = liveSlot(slots[k]);
    }
    if (!valid) {
      logRefusal(__LINE__, "tree node with a child or slot out of range");
      return false;
    }
  }
  return true;
}

void JtMesh::preLoad(JtSimpleLoadObject* loader) {
  for (uint32_t i = 0; i < surfaces_.count(); ++i) {
    // Asks for the surfaces as dependencies of this load; empty references are skipped.
    if (surfaces_[i].valid()) loader->loadDependency(surfaces_[i]);
  }
}
