// The vertex allocator: grid snapping, sharing within the tolerance, the reserved slot, reference counts with
// their saturation, reuse of freed slots, and adds checked against a linear search of the tables.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "jkstore/dstream.h"
#include "jkworld/valloc.h"
#include "store_test_support.h"

namespace {

using Vec3 = Maths::Vec3<float>;

JtWedge wedgeOf(unsigned int vertex, unsigned int color, const Vec3& normal, float u, float v) {
  return JtWedge(vertex, Maths::Color4b(color), normal, Maths::Vec2<float>(u, v));
}

// The comparison is exact on purpose: a snapped coordinate has to equal the float nearest to its
// grid value, and a tolerance would hide a missing snap.
void expectVertex(const Vec3& actual, const Vec3& expected) {
  EXPECT_EQ(actual.x, expected.x);
  EXPECT_EQ(actual.y, expected.y);
  EXPECT_EQ(actual.z, expected.z);
}

TEST(VertexAllocator, ANewAllocatorHoldsOnlyItsNullEntries) {
  JtVertexAllocator vertices;
  EXPECT_EQ(vertices.vertexCount(), 1u);
  EXPECT_EQ(vertices.wedgeCount(), 1u);
  // Slot 0 of each table starts with one reference, so it is in use from the beginning, yet it
  // does not count towards the box, which is still invalid.
  EXPECT_EQ(vertices.vertexRefCount(0), 1u);
  EXPECT_EQ(vertices.wedgeRefCount(0), 1u);
  EXPECT_EQ(vertices.wedge(0).color().value(), 0xFFFFFFFFu);
  EXPECT_FALSE(vertices.box().valid());
  EXPECT_EQ(vertices.addVertex(Vec3(0, 0, 0)), 1u) << "the first vertex never gets the reserved slot";
  EXPECT_TRUE(vertices.refWedge(0));
}

TEST(VertexAllocator, PositionsSnapToTheGridAndShareWithinTheTolerance) {
  JtVertexAllocator vertices;
  // The grid step is 0.001: 0.0004 goes to 0 and 1.0006 to 1.001.
  const unsigned int first = vertices.addVertex(Vec3(0.0004f, 1.0006f, -0.0005f));
  // -0.0005 in single precision lies just below the half step, so it rounds down to -0.001.
  expectVertex(vertices.vertex(first), Vec3(0.0f, 1.001f, -0.001f));
  // The z here is 0 while the stored one is -0.001, so sharing reaches across one grid step. In x,
  // 0.2005 still finds 0.2, but 0.202 is too far and gets its own slot.
  EXPECT_EQ(vertices.addVertex(Vec3(0.0001f, 1.0014f, 0.0f)), first);
  const unsigned int at02 = vertices.addVertex(Vec3(0.2f, 5.0f, 0.0f));
  EXPECT_EQ(vertices.addVertex(Vec3(0.2005f, 5.0f, 0.0f)), at02);
  EXPECT_NE(vertices.addVertex(Vec3(0.202f, 5.0f, 0.0f)), at02);
  // Adding, even when it finds an existing vertex, takes no reference; the caller has to call
  // refVertex for each use.
  EXPECT_EQ(vertices.vertexRefCount(first), 0u);
  // The box grows from the snapped positions, so its lower corner has 1.001 and -0.001 and not the
  // values passed in.
  EXPECT_TRUE(vertices.box() == Maths::Box3f(0.0f, 1.001f, -0.001f, 0.202f, 5.0f, 0.0f));
}

TEST(VertexAllocator, WedgesShareAcrossColoursButNotAcrossVertices) {
  JtVertexAllocator vertices;
  const Vec3 up(0, 1, 0);
  // No vertex 3 exists in this table, and the wedge is taken all the same: the index is compared
  // but not checked.
  const unsigned int red = vertices.addWedge(wedgeOf(3, 0xFFFF0000u, up, 0.5f, 0.25f));
  // The colour plays no part in the match, while normal and texture coordinates may differ
  // slightly. A caller that needs its own colour cannot count on the shared wedge having it.
  EXPECT_EQ(vertices.addWedge(wedgeOf(3, 0xFF00FF00u, Vec3(0.0005f, 1, 0), 0.5005f, 0.25f)), red);
  EXPECT_NE(vertices.addWedge(wedgeOf(4, 0xFFFF0000u, up, 0.5f, 0.25f)), red);
  EXPECT_NE(vertices.addWedge(wedgeOf(3, 0xFFFF0000u, up, 0.5f, 0.3f)), red);
  unsigned int found = 0;
  EXPECT_TRUE(vertices.findWedge(wedgeOf(3, 0, up, 0.5f, 0.25f), found));
  EXPECT_EQ(found, red);
}

TEST(VertexAllocator, AFreedSlotIsReusedFirstAndAFreeWedgeCannotBeReferenced) {
  JtVertexAllocator vertices;
  const unsigned int a = vertices.addVertex(Vec3(1, 0, 0));
  const unsigned int b = vertices.addVertex(Vec3(2, 0, 0));
  // Each vertex gets one reference, so a single delete takes the count to zero and frees the slot.
  ASSERT_TRUE(vertices.refVertex(a));
  ASSERT_TRUE(vertices.refVertex(b));
  vertices.deleteVertex(a);
  vertices.deleteVertex(b);
  EXPECT_TRUE(vertices.isVertexFree(a));
  EXPECT_TRUE(vertices.isVertexFree(b));
  unsigned int found = 0;
  EXPECT_FALSE(vertices.findVertex(Vec3(2, 0, 0), found)) << "a freed vertex leaves the lookup";
  // Freed slots form a stack: b was freed last and comes back first, then a. The table therefore
  // stays at three slots, the null entry included.
  EXPECT_EQ(vertices.addVertex(Vec3(7, 0, 0)), b) << "last freed, first reused";
  EXPECT_FALSE(vertices.isVertexFree(b));
  // The live count includes b although nobody has referenced it yet, and it leaves out the null
  // entry. A count of zero alone does not mean that a slot is free.
  EXPECT_EQ(vertices.liveVertexCount(), 1u);
  EXPECT_EQ(vertices.addVertex(Vec3(8, 0, 0)), a);
  EXPECT_EQ(vertices.vertexCount(), 3u);
  EXPECT_EQ(vertices.liveVertexCount(), 2u);

  // The capture starts only here, so the single error line expected below belongs to the refused
  // reference.
  StoreTest::LogCapture log;
  const unsigned int w = vertices.addWedge(wedgeOf(a, 0, Vec3(0, 0, 1), 0, 0));
  ASSERT_TRUE(vertices.refWedge(w));
  EXPECT_EQ(vertices.liveWedgeCount(), 1u);
  vertices.deleteWedge(w);
  EXPECT_EQ(vertices.liveWedgeCount(), 0u);
  EXPECT_TRUE(vertices.isWedgeFree(w));
  EXPECT_FALSE(vertices.refWedge(w));
  ASSERT_EQ(log.errors->lines.size(), 1u);
  EXPECT_NE(log.errors->lines[0].find("Referencing free wedge"), std::string::npos);
  EXPECT_EQ(vertices.wedgeRefCount(w), 0u);
}

TEST(VertexAllocator, ASaturatedCountIsNeverFreed) {
  JtVertexAllocator vertices;
  const unsigned int v = vertices.addVertex(Vec3(1, 2, 3));
  unsigned int accepted = 0;
  // The count stops at 255, so 255 of the 300 calls succeed and 45 are turned down.
  for (int i = 0; i < 300; ++i) accepted += vertices.refVertex(v) ? 1 : 0;
  EXPECT_EQ(accepted, 255u);
  EXPECT_EQ(vertices.vertexRefCount(v), 255u);
  // Once the count has reached its limit, the number of users is no longer known, so deletes leave
  // it alone and the slot stays taken for good. Counting down again could free a vertex that is
  // still in use.
  for (int i = 0; i < 300; ++i) vertices.deleteVertex(v);
  EXPECT_EQ(vertices.vertexRefCount(v), 255u);
  EXPECT_FALSE(vertices.isVertexFree(v));
  EXPECT_NE(vertices.addVertex(Vec3(4, 5, 6)), v);
}

TEST(VertexAllocator, SetVertexStoresTheExactPositionAndLeavesTheBox) {
  JtVertexAllocator vertices;
  const unsigned int v = vertices.addVertex(Vec3(1, 1, 1));
  // The value lies off the grid, so an exact match afterwards shows that setVertex does not snap.
  // The box keeps the old position, but the lookup moves: the vertex is found near 3 and no longer
  // at 1.
  vertices.setVertex(v, Vec3(3.00042f, 1, 1));
  EXPECT_EQ(vertices.vertex(v).x, 3.00042f);
  EXPECT_TRUE(vertices.box() == Maths::Box3f(1, 1, 1, 1, 1, 1));
  unsigned int found = 0;
  EXPECT_TRUE(vertices.findVertex(Vec3(3.0f, 1, 1), found));
  EXPECT_EQ(found, v);
  EXPECT_FALSE(vertices.findVertex(Vec3(1, 1, 1), found));
}

// Positions on a coarse grid with jitter below the snap's half step: two positions are the same vertex
// exactly when their grid points are equal, which a linear search of the table decides.
TEST(VertexAllocator, AddsAndDeletesAgreeWithALinearSearch) {
  // The fixed seed repeats the same sequence on each run, so the step number in a failure message
  // leads back to the same case.
  std::mt19937 random(49);
  std::uniform_int_distribution<int> cell(-6, 6);
  std::uniform_real_distribution<float> jitter(-0.0003f, 0.0003f);
  JtVertexAllocator vertices;
  // One entry per reference, so an index appears as often as it is held. This list is the model
  // against which the counts are checked at the end.
  std::vector<unsigned int> referenced;
  for (int step = 0; step < 4000; ++step) {
    if (!referenced.empty() && random() % 3 == 0) {
      const size_t pick = random() % referenced.size();
      vertices.deleteVertex(referenced[pick]);
      referenced.erase(referenced.begin() + static_cast<long>(pick));
      continue;
    }
    const Vec3 p(cell(random) * 0.05f + jitter(random), cell(random) * 0.05f + jitter(random),
                 cell(random) * 0.05f + jitter(random));
    unsigned int expected = 0;
    // The search runs before the add, so it cannot find the new vertex, and it starts at 1 to
    // leave out the null entry. The tolerance of 0.01 is far above the jitter and far below the
    // spacing of 0.05, so at most one vertex matches.
    for (unsigned int i = 1; i < vertices.vertexCount(); ++i) {
      const Vec3& q = vertices.vertexRef(i);
      if (!vertices.isVertexFree(i) && q.equals(p, 0.01f)) expected = i;
    }
    const unsigned int index = vertices.addVertex(p);
    if (expected != 0) {
      ASSERT_EQ(index, expected) << step;
    } else {
      // With no match the slot is new or reused, and either way it has to start with no references
      // left over from an earlier user.
      ASSERT_EQ(vertices.vertexRefCount(index), 0u) << step;
      ASSERT_TRUE(vertices.vertex(index).equals(p, 0.0011f)) << step;
    }
    // The reference is taken at once, so at the end a slot without uses can only be a freed one.
    ASSERT_TRUE(vertices.refVertex(index));
    referenced.push_back(index);
  }
  for (unsigned int i = 1; i < vertices.vertexCount(); ++i) {
    unsigned int uses = 0;
    for (unsigned int r : referenced) uses += r == i ? 1 : 0;
    EXPECT_EQ(vertices.vertexRefCount(i), uses) << i;
    EXPECT_EQ(vertices.isVertexFree(i), uses == 0) << i;
  }
}

TEST(VertexAllocator, TheStoredFormComesBackAndBadTablesAreRefused) {
  JtVertexAllocator vertices;
  const unsigned int v = vertices.addVertex(Vec3(1, 2, 3));
  const unsigned int w = vertices.addVertex(Vec3(4, 5, 6));
  vertices.refVertex(v);
  vertices.refVertex(w);
  // Freeing v before packing puts a free slot into the stored table, so the free list has to
  // survive too: the table read back hands out v for its next new vertex.
  vertices.deleteVertex(v);
  const unsigned int wedge = vertices.addWedge(wedgeOf(w, 0xFF112233u, Vec3(0, 0, 1), 0.25f, 0.75f));
  DStream stream;
  ASSERT_EQ(vertices.pack(stream), 0u);
  JtVertexAllocator read;
  ASSERT_EQ(read.unpack(stream), 0u);
  EXPECT_EQ(read.vertexCount(), vertices.vertexCount());
  EXPECT_TRUE(read.isVertexFree(v));
  EXPECT_EQ(read.vertexRefCount(w), 1u);
  EXPECT_EQ(read.wedge(wedge).color().value(), 0xFF112233u);
  EXPECT_EQ(read.wedge(wedge).texco().y, 0.75f);
  EXPECT_TRUE(read.box() == vertices.box());
  EXPECT_EQ(read.addVertex(Vec3(9, 9, 9)), v);

  // A free list that loops: slot 1 names itself as the next free slot. Two packs that differ in the head of
  // the free vertex list (the last byte where they differ) give a stream with the looping list.
  const float selfLink = [] {
    // The bytes of the integer 1 are copied into a float, because a free slot keeps the index of
    // the next free one in the bits of its x. Converting the number to 1.0f would give other bits.
    const uint32_t one = 1;
    float f;
    memcpy(&f, &one, sizeof f);
    return f;
  }();
  JtVertexAllocator linked;
  // setVertex is used because it stores the position as it is; snapping would round this tiny
  // value to 0 and lose the link.
  linked.setVertex(linked.addVertexDirect(Vec3(0, 0, 0)), Vec3(selfLink, 0, 0));
  JtVertexAllocator freed;
  freed.addVertexDirect(Vec3(0, 0, 0));
  freed.refVertex(1);
  freed.deleteVertex(1);
  DStream linkedStream;
  DStream freedStream;
  linked.pack(linkedStream);
  freed.pack(freedStream);
  std::string raw(linkedStream.data(), linkedStream.size());
  const std::string other(freedStream.data(), freedStream.size());
  ASSERT_EQ(raw.size(), other.size());
  size_t last = raw.size();
  // The scan runs to the end, so last holds the final difference, the head of the free list: 0 in
  // one table, 1 in the other. Values this small differ in a single byte, so copying that byte is
  // enough.
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != other[i]) last = i;
  }
  // If the two streams were equal, last would still be the size, and the write below would fall
  // outside the data.
  ASSERT_LT(last, raw.size());
  raw[last] = other[last];
  DStream tampered;
  for (char c : raw) tampered.putChar(c);
  tampered.pos(0);
  StoreTest::LogCapture log;
  JtVertexAllocator refused;
  EXPECT_EQ(refused.unpack(tampered), DStream::kCorrupt);
  // A refused stream leaves the allocator with just its null entry and nothing of the looping
  // table, in which a walk over the free slots would never end.
  EXPECT_EQ(refused.vertexCount(), 1u);
  EXPECT_FALSE(log.errors->lines.empty());
}

}  // namespace
