// Triangle meshes: the box and rod builders, adding, refusing, deleting and reusing triangles, surfaces,
// capabilities, the sphere test and the cache-order optimisation.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "jkworld/intersection.h"
#include "jkworld/mesh.h"
#include "jkworld/surface.h"
#include "mesh_shapes.h"
#include "store_test_support.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

using Vec3 = Maths::Vec3<float>;
using MeshShapes::OpenMesh;

// The new surface is passed on as a typed reference made from its untyped base one, and the caller
// keeps the reference.
JtOIDRef<JtSurface> newSurface() { return JtOIDRef<JtSurface>((new JtSurface)->JtStorableBase::self()); }

// A corner is reached in three steps: the slot's triangle names a wedge, the wedge names a vertex,
// and the vertex is the position.
Vec3 cornerOf(const JtMesh& mesh, unsigned int slot, unsigned int corner) {
  return mesh.vertex(mesh.wedge(mesh.triangle(slot).wedge(corner)).vertex());
}

// The normal points to the side from which corners 0, 1, 2 run counter-clockwise. The triangle
// must have an area, as the cross product is otherwise zero and has no direction.
Vec3 faceNormal(const JtMesh& mesh, unsigned int slot) {
  const Vec3 c0 = cornerOf(mesh, slot, 0);
  Vec3 n = Maths::cross(cornerOf(mesh, slot, 1) - c0, cornerOf(mesh, slot, 2) - c0);
  n.normalize();
  return n;
}

// Every triangle faces the way its wedges' normal points.
void expectFacesOutward(const JtMesh& mesh) {
  // Comparing with wedge 0 alone suits flat faces, as on the box and the rod, where the corners of
  // a face share one normal. It would not suit a sphere with smooth normals.
  for (unsigned int i = 0; i < mesh.triangleCount(); ++i) {
    const unsigned int slot = mesh.triangleList(i);
    const Vec3 n = faceNormal(mesh, slot);
    const Vec3 wedgeNormal = mesh.wedge(mesh.triangle(slot).wedge(0)).normal();
    EXPECT_NEAR(Maths::dot(n, wedgeNormal), 1.0f, 1e-4f) << "triangle " << i;
  }
}

TEST(Mesh, ANewMeshHasAnEmptyTreeAndItsCaps) {
  JtMesh mesh;
  EXPECT_EQ(mesh.caps(), 0x7Eu);
  EXPECT_EQ(mesh.meshFlags(), JtMesh::kTreeBuilt);
  ASSERT_EQ(mesh.treeNodes().count(), 1u);
  // The low bit of word0 marks a leaf and the count sits above it, so 1 is a leaf with 0
  // triangles.
  EXPECT_EQ(mesh.treeNodes()[0].word0, 1u);
  EXPECT_EQ(mesh.treeNodes()[0].word1, 0u);
  EXPECT_EQ(mesh.firstFreeTriangle(), JtMesh::kNoTriangle);
  EXPECT_EQ(sizeof(JtTriangle), 8u);
  EXPECT_EQ(sizeof(JtPackedNode), 8u);
}

TEST(Mesh, AddBoxGivesTheCountsCornersAndNormalsOfAUnitBox) {
  OpenMesh mesh;
  const JtOIDRef<JtSurface> surface = newSurface();
  mesh.addBox(Maths::Box3f(0, 0, 0, 1, 1, 1), surface);
  // A box has 8 corners and 6 x 4 = 24 corners of faces, since each face needs its own normal.
  // Both counts here are one above that.
  EXPECT_EQ(mesh.vertexCount(), 9u);
  EXPECT_EQ(mesh.wedgeCount(), 25u);
  EXPECT_EQ(mesh.triangleCount(), 12u);
  EXPECT_EQ(mesh.surfaceCount(), 1u);
  // The first face is y = max with corners (x0 y1 z1, x1 y1 z1, x1 y1 z0, x0 y1 z0) and texco (0,0) (1,0) (1,1).
  const JtTriangle first = mesh.triangle(mesh.triangleList(0));
  const Vec3 expected[3] = {Vec3(0, 1, 1), Vec3(1, 1, 1), Vec3(1, 1, 0)};
  for (unsigned int corner = 0; corner < 3; ++corner) {
    EXPECT_TRUE(cornerOf(mesh, mesh.triangleList(0), corner).equals(expected[corner], 0.0f)) << corner;
    EXPECT_EQ(mesh.wedge(first.wedge(corner)).color().value(), 0xFFFFFFFFu);
  }
  EXPECT_EQ(mesh.wedge(first.wedge(2)).texco().x, 1.0f);
  EXPECT_EQ(mesh.wedge(first.wedge(2)).texco().y, 1.0f);
  expectFacesOutward(mesh);
  EXPECT_TRUE(mesh.box() == Maths::Box3f(0, 0, 0, 1, 1, 1));

  // Adding the same box again finds the equal vertices, wedges and surface and uses them again, so
  // only the triangle count grows, from 12 to 24.
  mesh.addBox(Maths::Box3f(0, 0, 0, 1, 1, 1), surface);
  EXPECT_EQ(mesh.vertexCount(), 9u);
  EXPECT_EQ(mesh.wedgeCount(), 25u);
  EXPECT_EQ(mesh.triangleCount(), 24u);
  EXPECT_EQ(mesh.surfaceCount(), 1u);
  EXPECT_EQ(mesh.vertices().wedgeRefCount(mesh.triangle(0).wedge(0)), 4u) << "two triangles of each box share it";
}

TEST(Mesh, AddRodBuildsASquareBeamWithColouredFaces) {
  struct Case {
    Vec3 from, to, up;
  };
  // Each up vector is at a right angle to its beam. The second beam runs along y, so y cannot
  // serve as its up: the cross product below would be zero.
  const Case cases[] = {{Vec3(0, 0, 0), Vec3(4, 0, 0), Vec3(0, 1, 0)}, {Vec3(0, 0, 0), Vec3(0, 3, 0), Vec3(0, 0, 1)}};
  for (const Case& c : cases) {
    JtMesh mesh;
    mesh.addRod(c.from, c.to, 0.5f, newSurface());
    EXPECT_EQ(mesh.vertexCount(), 9u);
    EXPECT_EQ(mesh.triangleCount(), 12u);
    expectFacesOutward(mesh);
    Vec3 a = c.to - c.from;
    a.normalize();
    // For the first beam a = (1, 0, 0) and up = (0, 1, 0), which gives s1 = (0, 0, -1) and s2 =
    // (0, 1, 0). The corner expected below is then (0, 0.5, -0.5).
    Vec3 s1 = Maths::cross(c.up, a);
    s1.normalize();
    const Vec3 s2 = Maths::cross(a, s1);
    // Corner A0 = from + (s2 + s1) r starts the start face, whose colour is red.
    EXPECT_TRUE(cornerOf(mesh, mesh.triangleList(0), 0).equals(c.from + (s2 + s1) * 0.5f, 0.0011f));
    const unsigned int colors[6] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u, 0xFFFF00FFu, 0xFF00FFFFu};
    for (unsigned int face = 0; face < 6; ++face) {
      // Each face adds two triangles in a row, so face 3, for example, starts at list position 6.
      const JtWedge w = mesh.wedge(mesh.triangle(mesh.triangleList(2 * face)).wedge(0));
      EXPECT_EQ(w.color().value(), colors[face]) << face;
    }
    EXPECT_TRUE(mesh.wedge(mesh.triangle(0).wedge(0)).normal().equals(-a, 1e-6f));
  }
}

TEST(Mesh, TrianglesAreRefusedDeletedAndTheirSlotsReused) {
  OpenMesh small;
  unsigned int w[4];
  for (unsigned int i = 0; i < 4; ++i) {
    // The bits of i give the corners of a unit square: 0 is (0, 0), 1 is (1, 0), 2 is (0, 1) and 3
    // is (1, 1).
    w[i] = MeshShapes::cornerWedge(small, Vec3(static_cast<float>(i & 1), static_cast<float>(i >> 1), 0), Vec3(0, 0, 1),
                                   0, 0);
  }
  // This triangle names wedge 5 twice. A refusal returns kNoTriangle and adds nothing to the list.
  EXPECT_EQ(small.triangleAdd(5, 5, 7, 0), JtMesh::kNoTriangle);
  EXPECT_EQ(small.triangleCount(), 0u);
  EXPECT_EQ(small.triangleAdd(w[0], w[1], w[2], 0), 0u);
  EXPECT_EQ(small.triangleAdd(w[0], w[2], w[3], 0), 1u);
  EXPECT_EQ(small.triangleAdd(w[1], w[2], w[3], 0), 2u);
  EXPECT_EQ(small.vertices().wedgeRefCount(w[2]), 3u);
  small.triangleDelete(0);
  EXPECT_EQ(small.triangleCount(), 2u);
  EXPECT_EQ(small.triangleList(0), 2u) << "the last triangle moves into the deleted position";
  EXPECT_EQ(small.firstFreeTriangle(), 0u);
  EXPECT_EQ(small.vertices().wedgeRefCount(w[2]), 2u);
  small.box();
  EXPECT_EQ(small.firstFreeTriangle(), 0u) << "bringing the mesh up to date keeps the free list";
  // triangleAdd returns the position in the live list, not the slot. After the delete the list is
  // 2, 1, so the new triangle gets position 2 while it sits in the freed slot 0.
  EXPECT_EQ(small.triangleAdd(w[0], w[1], w[3], 0), 2u);
  EXPECT_EQ(small.triangleList(2), 0u) << "the freed slot is reused and appended to the list";
  EXPECT_EQ(small.triangleSpace(), 3u);
  EXPECT_EQ(small.firstFreeTriangle(), JtMesh::kNoTriangle);
  // The box() call had brought the mesh up to date; the add after it marks the mesh for set-up
  // again.
  EXPECT_NE(small.meshFlags() & JtMesh::kNeedsInit, 0u);
}

TEST(Mesh, The63001stSlotIsRefused) {
  OpenMesh mesh;
  unsigned int w[3];
  for (unsigned int i = 0; i < 3; ++i) {
    w[i] = mesh.addWedge(JtWedge(mesh.addVertex(Vec3(static_cast<float>(i), 0, 0)), Maths::Color4b(0u),
                                 Vec3(0, 0, 1), Maths::Vec2<float>(0, 0)));
  }
  // kNoTriangle is both the mark for no triangle and the limit on slots, so the last slot that can
  // be used is kNoTriangle - 1. The same triangle can be added over and over, as duplicates are
  // not refused.
  for (unsigned int i = 0; i < JtMesh::kNoTriangle; ++i) ASSERT_EQ(mesh.triangleAdd(w[0], w[1], w[2], 0), i);
  EXPECT_EQ(mesh.triangleAdd(w[0], w[1], w[2], 0), JtMesh::kNoTriangle);
  EXPECT_EQ(mesh.triangleSpace(), JtMesh::kNoTriangle);
  EXPECT_EQ(mesh.triangleCount(), JtMesh::kNoTriangle);
  // The reference count of a wedge stops at 255 instead of wrapping round, though far more
  // triangles use this one.
  EXPECT_EQ(mesh.vertices().wedgeRefCount(w[0]), 255u);
  mesh.triangleDelete(7);
  // With every slot in use, one delete makes room for exactly one add, which goes to the end of
  // the list.
  EXPECT_EQ(mesh.triangleAdd(w[0], w[1], w[2], 0), JtMesh::kNoTriangle - 1);
}

TEST(Mesh, SurfacesCapabilitiesAndTheSphereTest) {
  JtProtector<JtMesh> mesh(new JtMesh);
  const JtOIDRef<JtSurface> surface = newSurface();
  EXPECT_EQ(mesh->addSurface(surface), 0u);
  // Clearing the mark first lets the check below see whether the repeated addSurface sets it.
  mesh->modified(false);
  EXPECT_EQ(mesh->addSurface(surface), 0u);
  EXPECT_FALSE(mesh->modified()) << "an existing surface does not mark the mesh";
  mesh->addBox(Maths::Box3f(0, 0, 0, 1, 1, 1), surface);

  // A triangle near the sphere's plane counts when the sphere holds one of its corners.
  const Maths::Sphere3f touching(Vec3(1.0f, 1.1f, 1.0f), 0.3f);
  const Maths::Sphere3f apart(Vec3(0.5f, 2.0f, 0.5f), 0.3f);
  // This sphere is centred 0.2 above the middle of the top face and so cuts it, but the nearest
  // corner is about 0.73 away, beyond the radius of 0.3. The touching sphere has the corner (1, 1,
  // 1) at a distance of 0.1.
  const Maths::Sphere3f onAFaceOnly(Vec3(0.5f, 1.2f, 0.5f), 0.3f);
  JtIntersection hit;
  EXPECT_TRUE(mesh->sphereIntersect(touching, hit));
  EXPECT_FALSE(mesh->sphereIntersect(apart, hit));
  EXPECT_FALSE(mesh->sphereIntersect(onAFaceOnly, hit));
  // All three are turned off because any one left on could keep the mesh in the sphere test.
  mesh->setCollider(false);
  mesh->setCollidee(false);
  mesh->setBoundsEvent(false);
  EXPECT_FALSE(mesh->sphereIntersect(touching, hit)) << "only a mesh with a collision capability is tested";

  mesh->box();
  mesh->modified(false);
  mesh->setIntersectable(true);
  EXPECT_FALSE(mesh->modified()) << "the current value changes nothing";
  mesh->setIntersectable(false);
  EXPECT_EQ(mesh->meshFlags() & JtMesh::kTreeBuilt, 0u);
  // Without the capability the mesh holds no nodes at all, not even the single empty leaf of a new
  // mesh.
  EXPECT_EQ(mesh->treeNodes().count(), 0u);
  mesh->setIntersectable(true);
  EXPECT_NE(mesh->meshFlags() & JtMesh::kTreeBuilt, 0u);
  mesh->setVisible(false);
  EXPECT_TRUE(mesh->disabled());
  // Disabling and visibility act on the same capability: hiding the mesh makes it disabled, and
  // enabling it sets kVisible again.
  mesh->disabled(false, nullptr);
  EXPECT_FALSE(mesh->disabled());
  EXPECT_NE(mesh->caps() & JtGeomCaps::kVisible, 0u);
}

// The live triangles in drawing order, each by its three wedges.
std::vector<std::vector<unsigned int>> drawnTriangles(const JtMesh& mesh) {
  // Triangles are told apart by their wedges, not their slots, because optimize renumbers the
  // slots. The wedges keep their order within a triangle, so a flipped one counts as different.
  std::vector<std::vector<unsigned int>> drawn;
  for (unsigned int i = 0; i < mesh.triangleCount(); ++i) {
    const JtTriangle t = mesh.triangle(mesh.triangleList(i));
    drawn.push_back({t.wedge(0), t.wedge(1), t.wedge(2)});
  }
  return drawn;
}

TEST(Mesh, OptimizeKeepsAStripAndEveryLiveTriangleOnce) {
  JtMesh strip;
  unsigned int top[9];
  unsigned int bottom[9];
  for (unsigned int i = 0; i < 9; ++i) {
    top[i] = MeshShapes::cornerWedge(strip, Vec3(static_cast<float>(i), 1, 0), Vec3(0, 0, 1), 0, 0);
    bottom[i] = MeshShapes::cornerWedge(strip, Vec3(static_cast<float>(i), 0, 0), Vec3(0, 0, 1), 0, 0);
  }
  // Eight squares give 16 triangles, each sharing two wedges with the one before it. That order
  // already suits a vertex cache, so the result is compared unsorted.
  for (unsigned int i = 0; i + 1 < 9; ++i) {
    strip.triangleAdd(bottom[i], bottom[i + 1], top[i], 0);
    strip.triangleAdd(top[i], bottom[i + 1], top[i + 1], 0);
  }
  const auto before = drawnTriangles(strip);
  strip.optimize();
  EXPECT_EQ(drawnTriangles(strip), before);

  JtMesh one;
  // Deleting position 0 moves the last triangle there each time, so the one left at the end is in
  // slot 1, with a free slot before it.
  one.addBox(Maths::Box3f(0, 0, 0, 1, 1, 1), newSurface());
  while (one.triangleCount() > 1) one.triangleDelete(0);
  const auto single = drawnTriangles(one);
  one.optimize();
  EXPECT_EQ(drawnTriangles(one), single);

  // A sphere with holes: the freed slots are dropped and each live triangle is drawn once.
  JtMesh holed;
  MeshShapes::addSphere(holed, 8, 12, 1.0f);
  // The sphere has 168 triangles and 128 remain. The modulo matters from i = 21 on, where 147
  // triangles are left and 147 % 147 starts again at position 0.
  for (unsigned int i = 0; i < 40; ++i) holed.triangleDelete((i * 7) % holed.triangleCount());
  auto live = drawnTriangles(holed);
  holed.optimize();
  auto after = drawnTriangles(holed);
  EXPECT_EQ(holed.triangleSpace(), holed.triangleCount());
  EXPECT_EQ(holed.firstFreeTriangle(), JtMesh::kNoTriangle);
  // Here the drawing order may change, so both lists are sorted and compared as sets that still
  // count duplicates.
  std::sort(live.begin(), live.end());
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, live);
  // With as many slots as triangles and no slot listed twice, the list holds each slot exactly
  // once.
  std::set<unsigned int> slots;
  for (unsigned int i = 0; i < holed.triangleCount(); ++i) slots.insert(holed.triangleList(i));
  EXPECT_EQ(slots.size(), holed.triangleCount());
  // The optimised mesh must still take edits. This is an existing triangle with its winding
  // reversed, and with no free slot left it goes to the end, at the old count.
  const JtTriangle reused = holed.triangle(0);
  const unsigned int count = holed.triangleCount();
  EXPECT_EQ(holed.triangleAdd(reused.wedge(2), reused.wedge(1), reused.wedge(0), 0), count);
}

}  // namespace
