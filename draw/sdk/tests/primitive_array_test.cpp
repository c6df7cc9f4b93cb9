/*
 * Checks the index storage of primitive arrays and the ray test that runs over it. The storage
 * begins with the leading indices a strip or fan needs before its first primitive, followed by a
 * fixed number of indices per primitive. The storage tests read it whole through a lock and
 * compare it with the expected list. The ray tests copy a small mesh into a renderer's vertex
 * array, shoot a ray down the z axis, and check the primitive index, the distance and the
 * interpolated hit vertex.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "jdraw/primitive_array.h"
#include "jdraw/vertex_array.h"
#include "jmaths/color.h"
#include "renderer_fixture.h"

namespace DrawTest {
namespace {

using Draw::CompiledFVF;
using Draw::PrimitiveArray;

const unsigned int kWrongVariant = 0x80040302u;

// Copies the leading indices as well as the primitives: a triangle strip with one primitive gives
// 2 + 1 * 1 = 3 entries. The copy is made while the array is locked, so the array must not be
// locked by the caller.
std::vector<uint16_t> storageOf(PrimitiveArray& array) {
  const uint16_t* storage = array.lock();
  std::vector<uint16_t> indices(storage, storage + array.leading() + array.size() * array.components());
  array.unlock();
  return indices;
}

// Vertices with every component the hit vertex can take from them.
class Mesh {
 public:
  static constexpr unsigned int kFormat = CompiledFVF::kPosition | (1u << CompiledFVF::kBlendCountShift) |
                                          CompiledFVF::kNormal | CompiledFVF::kPrimaryColor |
                                          (1u << CompiledFVF::kTexCoordCountShift);

  Mesh() : layout_(kFormat) {}

  // The index is taken before the bytes grow, since count() is derived from their size. Every
  // component is written, so a test only sets those it cares about. Growing may move the bytes, so
  // pointers from vertex() do not outlive the next add().
  unsigned int add(float x, float y, float z = 0.0f) {
    const unsigned int added = count();
    bytes_.resize(bytes_.size() + layout_.stride());
    void* vertex = layout_.index(bytes_.data(), added);
    layout_.getCoord(vertex) = Maths::Vec3<float>(x, y, z);
    layout_.getNormal(vertex) = Maths::Vec3<float>(0, 0, 1);
    layout_.getPrimaryColor(vertex) = Maths::Color4b(0, 0, 0);
    layout_.getTexCoord(vertex, 0) = Maths::Vec2<float>(0, 0);
    layout_.getBlend(vertex, 0) = 0;
    return added;
  }
  void* vertex(unsigned int i) { return layout_.index(bytes_.data(), i); }
  unsigned int count() const { return static_cast<unsigned int>(bytes_.size() / layout_.stride()); }
  const CompiledFVF& layout() const { return layout_; }

  // The renderer's vertex array holding the vertices as they are now.
  Draw::VertexArray& arrayOn(Draw::Renderer& renderer) {
    // The vertex array is made at the first use and kept, but resized and refilled at each call,
    // so vertices added or changed since the last ray are seen by the next one.
    if (!array_) array_ = renderer.createVertexArray(kFormat, 0);
    array_->resize(count());
    if (void* target = array_->lock(Draw::VertexArray::kRewrite)) std::memcpy(target, bytes_.data(), bytes_.size());
    array_->unlock();
    return *array_;
  }

 private:
  CompiledFVF layout_;
  std::vector<char> bytes_;
  Utils::Ref<Draw::VertexArray> array_;
};

class PrimitiveArrayTest : public RendererFixture {
 protected:
  void SetUp() override {
    RendererFixture::SetUp();
    ASSERT_NE(create(), nullptr);
  }
  void TearDown() override {
    // Assigning an empty mesh releases its vertex array while the renderer still exists; the base
    // drops the renderer next.
    mesh_ = Mesh();
    RendererFixture::TearDown();
  }

  bool intersect(PrimitiveArray& array, const Maths::Rayf& ray, int& index, float& distance, unsigned int hitFormat,
                 void* hit) {
    return array.rayIntersect(mesh_.arrayOn(*renderer_), ray, index, distance, hitFormat, hit);
  }

  // A ray straight down onto the plane z = 0 from height above (x, y).
  int hitFrom(PrimitiveArray& array, float x, float y, float height = 10.0f) {
    // The index starts at 0, not -1, so a -1 returned here was written by rayIntersect() itself on
    // a miss. The distance goes in as the farthest hit accepted and comes out as the distance
    // found. The hit vertex has the position only, which is why a plain vector can receive it.
    int index = 0;
    distance_ = 100.0f;
    const Maths::Rayf ray(Maths::Vec3<float>(x, y, height), Maths::Vec3<float>(0, 0, -1));
    intersect(array, ray, index, distance_, CompiledFVF::kPosition, &hit_);
    return index;
  }

  Mesh mesh_;
  Maths::Vec3<float> hit_{0, 0, 0};
  float distance_ = 0;
};

TEST_F(PrimitiveArrayTest, ConstructionSizesAndZeroesTheIndices) {
  PrimitiveArray triangles(Draw::kTriangles, 2);
  EXPECT_EQ(triangles.size(), 2u);
  EXPECT_EQ(storageOf(triangles), std::vector<uint16_t>(6, 0));
  EXPECT_EQ(triangles.add(7, 8, 9), 0u);
  EXPECT_EQ(triangles.size(), 3u);
  EXPECT_EQ(storageOf(triangles), (std::vector<uint16_t>{0, 0, 0, 0, 0, 0, 7, 8, 9}));

  // A strip has two leading indices even with no primitives. They start as zero, and the first
  // add() goes behind them.
  PrimitiveArray strip(Draw::kTriangleStrip, 0);
  strip.add(5);
  EXPECT_EQ(storageOf(strip), (std::vector<uint16_t>{0, 0, 5}));
}

TEST_F(PrimitiveArrayTest, GrowthKeepsTheLeadingIndicesAndEveryPrimitiveAndResizeZeroesNewOnes) {
  PrimitiveArray quads(Draw::kQuadStrip, 0);
  uint16_t* leading = quads.lock();
  leading[0] = 9;
  leading[1] = 10;
  quads.unlock();
  std::vector<uint16_t> expected{9, 10};
  // Forty adds to an array made with no primitives force the storage to grow; the leading 9 and 10
  // and every earlier pair must survive each move.
  for (uint16_t i = 1; i <= 40; ++i) {
    quads.add(i, static_cast<uint16_t>(i + 100));
    expected.push_back(i);
    expected.push_back(static_cast<uint16_t>(i + 100));
  }
  EXPECT_EQ(storageOf(quads), expected);

  // Primitives 3 and 4 held 4 104 and 5 105 before the shrink. Growing back to five must give
  // zeros there and not the old values: the expected list is cut to 2 + 3 * 2 = 8 entries and then
  // filled with zeros to 12.
  quads.resize(3, 3);
  quads.resize(5, 8);
  expected.resize(2 + 3 * 2);
  expected.resize(2 + 5 * 2, 0);
  EXPECT_EQ(storageOf(quads), expected);
}

TEST_F(PrimitiveArrayTest, AddOfTheWrongVariantRaisesAndAddsNothing) {
  PrimitiveArray triangles(Draw::kTriangles, 1);
  // The refusal is reported three ways, by the result, the last error and the log, and the size
  // stays at 1.
  EXPECT_EQ(triangles.add(1, 2), kWrongVariant);
  EXPECT_EQ(Utils::lastError(), kWrongVariant);
  EXPECT_TRUE(errorLogged("Wrong variant of add(), primitive has 3 components"));
  EXPECT_EQ(triangles.add(1, 2, 3, 4), kWrongVariant);
  EXPECT_EQ(triangles.size(), 1u);
}

TEST_F(PrimitiveArrayTest, PrimitiveNeedsALockAndAnIndexBelowTheSize) {
  PrimitiveArray quads(Draw::kQuads, 0);
  quads.add(1, 2, 3, 4);
  quads.add(5, 6, 7, 8);
  EXPECT_EQ(quads.primitive(0), nullptr);
  EXPECT_TRUE(errorLogged("PrimitiveArray is unlocked"));
  const uint16_t* storage = quads.lock();
  // Quads have no leading indices, so primitive 1 starts 4 entries into the storage. Index 2
  // equals the size and is refused even under the lock.
  EXPECT_EQ(quads.primitive(1), storage + 4);
  EXPECT_EQ(quads.primitive(2), nullptr);
  EXPECT_TRUE(errorLogged("Bad model index"));
  quads.unlock();
}

TEST_F(PrimitiveArrayTest, SetPrimitiveReportsOnlyAChange) {
  PrimitiveArray triangles(Draw::kTriangles, 2);
  const uint16_t indices[] = {4, 5, 6};
  EXPECT_TRUE(triangles.setPrimitive(1, indices));
  // Writing the same indices again returns false, so a caller can tell that nothing needs to be
  // made anew.
  EXPECT_FALSE(triangles.setPrimitive(1, indices));
  EXPECT_EQ(storageOf(triangles), (std::vector<uint16_t>{0, 0, 0, 4, 5, 6}));
}

// Two unit squares side by side on z = 0; top corners T_k = 2k and bottom corners B_k = 2k + 1 at x = k.
class RayKindTest : public PrimitiveArrayTest {
 protected:
  void SetUp() override {
    PrimitiveArrayTest::SetUp();
    // Vertices 0, 2 and 4 are the top corners and 1, 3 and 5 the bottom ones, from left to right.
    // Tests that add vertices get indices from 6 on.
    for (int k = 0; k < 3; ++k) {
      mesh_.add(static_cast<float>(k), 1);
      mesh_.add(static_cast<float>(k), 0);
    }
  }
};

TEST_F(RayKindTest, EveryTriangleKindReportsThePrimitiveHit) {
  struct Probe {
    float x, y;
    int index;
  };
  struct Case {
    unsigned int kind;
    std::vector<uint16_t> leading;
    std::vector<std::vector<uint16_t>> primitives;
    std::vector<Probe> probes;
  };
  // Corners run counterclockwise seen from above, so they face the ray. In the strip every second
  // triangle runs the other way: 1 2 3 is (0,0), (1,1), (1,0), clockwise, and must still be hit
  // from above. Both halves of a quad report the quad's own index, so (0.2, 0.7) and (0.7, 0.2)
  // give 0. The quad strip covers the left square only, which makes the probe at x = 1.5 a miss.
  const Case cases[] = {
      {Draw::kTriangles, {}, {{1, 3, 0}, {3, 2, 0}}, {{0.2f, 0.2f, 0}, {0.8f, 0.8f, 1}}},
      {Draw::kQuads,
       {},
       {{1, 3, 2, 0}, {3, 5, 4, 2}},
       {{0.2f, 0.7f, 0}, {0.7f, 0.2f, 0}, {1.2f, 0.7f, 1}, {1.7f, 0.2f, 1}}},
      {Draw::kTriangleStrip,
       {0, 1},
       {{2}, {3}, {4}, {5}},
       {{0.2f, 0.7f, 0}, {0.7f, 0.2f, 1}, {1.2f, 0.7f, 2}, {1.7f, 0.2f, 3}}},
      {Draw::kTriangleFan, {1, 3}, {{2}, {0}}, {{0.7f, 0.2f, 0}, {0.2f, 0.7f, 1}}},
      {Draw::kQuadStrip, {1, 3}, {{0, 2}}, {{0.7f, 0.2f, 0}, {0.2f, 0.7f, 0}, {1.5f, 0.5f, -1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    PrimitiveArray array(c.kind, static_cast<unsigned int>(c.primitives.size()));
    uint16_t* storage = array.lock();
    // The leading indices belong to no primitive, so setPrimitive() cannot reach them and they are
    // written through the lock.
    std::copy(c.leading.begin(), c.leading.end(), storage);
    array.unlock();
    for (unsigned int i = 0; i < c.primitives.size(); ++i) array.setPrimitive(i, c.primitives[i].data());
    for (const Probe& probe : c.probes) {
      SCOPED_TRACE(testing::Message() << probe.x << ", " << probe.y);
      EXPECT_EQ(hitFrom(array, probe.x, probe.y), probe.index);
      if (probe.index >= 0) {
        // The ray starts at height 10 over the plane z = 0, so the distance is 10 and the hit lies
        // right under the probe.
        EXPECT_FLOAT_EQ(distance_, 10.0f);
        EXPECT_FLOAT_EQ(hit_.x, probe.x);
        EXPECT_FLOAT_EQ(hit_.y, probe.y);
        EXPECT_FLOAT_EQ(hit_.z, 0.0f);
      }
    }
  }
}

TEST_F(RayKindTest, OnlyFrontFacesBeyondTheNearLimitAndWithinTheDistanceHit) {
  PrimitiveArray triangles(Draw::kTriangles, 0);
  triangles.add(1, 3, 0);
  // From height -10 the ray starts under the plane and moves away from it. At 0.0005 the triangle
  // is ahead but too near, and at 0.002 it counts, so the near limit lies between the two.
  EXPECT_EQ(hitFrom(triangles, 0.2f, 0.2f, -10.0f), -1);
  EXPECT_EQ(hitFrom(triangles, 0.2f, 0.2f, 0.0005f), -1);
  EXPECT_EQ(hitFrom(triangles, 0.2f, 0.2f, 0.002f), 0);

  int index = 0;
  const Maths::Rayf ray(Maths::Vec3<float>(0.2f, 0.2f, 4), Maths::Vec3<float>(0, 0, -1));
  // The plane is 4 away. A limit of 3.9 misses and is left unchanged; a limit of exactly 4 hits,
  // so the limit is inclusive.
  float distance = 3.9f;
  EXPECT_FALSE(intersect(triangles, ray, index, distance, CompiledFVF::kPosition, &hit_));
  EXPECT_EQ(distance, 3.9f);
  distance = 4.0f;
  EXPECT_TRUE(intersect(triangles, ray, index, distance, CompiledFVF::kPosition, &hit_));
}

TEST_F(RayKindTest, NearestHitWinsAndTheLaterOfEquallyNearOnes) {
  // The raised triangle lies at z = 1, 9 from the ray's start, and comes first in the array. The
  // farther one tested after it must not replace it.
  const unsigned int raised = mesh_.add(0, 0, 1);
  const unsigned int raisedRight = mesh_.add(1, 0, 1);
  const unsigned int raisedTop = mesh_.add(0, 1, 1);
  PrimitiveArray triangles(Draw::kTriangles, 0);
  triangles.add(static_cast<uint16_t>(raised), static_cast<uint16_t>(raisedRight), static_cast<uint16_t>(raisedTop));
  triangles.add(1, 3, 0);
  EXPECT_EQ(hitFrom(triangles, 0.2f, 0.2f), 0);
  EXPECT_FLOAT_EQ(distance_, 9.0f);

  // Primitives 0 and 1 are the same triangle, so both are hit at distance 10 and the later one is
  // reported. Primitive 2 does not cover the probe and leaves that result alone.
  PrimitiveArray twins(Draw::kTriangles, 0);
  twins.add(1, 3, 0);
  twins.add(1, 3, 0);
  twins.add(3, 2, 0);
  EXPECT_EQ(hitFrom(twins, 0.2f, 0.2f), 1);
}

TEST_F(RayKindTest, CornersPastTheVerticesAreSkipped) {
  PrimitiveArray triangles(Draw::kTriangles, 0);
  // Index 60000 is far past the six vertices. The triangle is passed over without reading a
  // vertex, yet still counts as primitive 0, so the hit behind it is 1.
  triangles.add(1, 3, 60000);
  triangles.add(1, 3, 0);
  EXPECT_EQ(hitFrom(triangles, 0.2f, 0.2f), 1);
}

TEST_F(RayKindTest, KindsWithoutTrianglesGiveFalseAndStayUnlocked) {
  for (unsigned int kind : {Draw::kPoints, Draw::kLines, Draw::kLineStrip}) {
    PrimitiveArray array(kind, 2);
    EXPECT_EQ(hitFrom(array, 0.2f, 0.2f), -1);
    // A null primitive shows that the refused ray test left the index array unlocked. Filling the
    // mesh's array once more, without a complaint in the log, shows the same for the vertices.
    EXPECT_EQ(array.primitive(0), nullptr);
  }
  EXPECT_TRUE(errorLogged("Can't ray intersect lines"));
  EXPECT_TRUE(errorLogged("PrimitiveArray is unlocked"));
  mesh_.arrayOn(*renderer_);
  EXPECT_FALSE(errorLogged("Vertex array already locked"));
}

TEST_F(PrimitiveArrayTest, HitVertexInterpolatesTheCornersAndZeroesWhatTheModelLacks) {
  // All three vertices are added before any pointer into the mesh is taken, as a later add() could
  // move the bytes. The ray at (0.25, 0.5) gives the corners the weights 0.25, 0.25 and 0.5.
  const unsigned int a = mesh_.add(0, 0), b = mesh_.add(1, 0), c = mesh_.add(0, 1);
  const CompiledFVF& layout = mesh_.layout();
  layout.getNormal(mesh_.vertex(b)) = Maths::Vec3<float>(1, 0, 1);
  layout.getNormal(mesh_.vertex(c)) = Maths::Vec3<float>(0, 1, 1);
  layout.getPrimaryColor(mesh_.vertex(b)) = Maths::Color4b(200, 0, 0);
  layout.getPrimaryColor(mesh_.vertex(c)) = Maths::Color4b(0, 0, 100);
  layout.getTexCoord(mesh_.vertex(b), 0) = Maths::Vec2<float>(4, 0);
  layout.getTexCoord(mesh_.vertex(c), 0) = Maths::Vec2<float>(0, 8);
  layout.getBlend(mesh_.vertex(a), 0) = 1;
  PrimitiveArray triangles(Draw::kTriangles, 0);
  triangles.add(static_cast<uint16_t>(a), static_cast<uint16_t>(b), static_cast<uint16_t>(c));

  // Asks for more than the mesh has: a second blend weight, a secondary color and a second texture
  // coordinate.
  const CompiledFVF hitLayout(CompiledFVF::kPosition | (2u << CompiledFVF::kBlendCountShift) |
                              CompiledFVF::kNormal | CompiledFVF::kPrimaryColor | CompiledFVF::kSecondaryColor |
                              (2u << CompiledFVF::kTexCoordCountShift));
  // The buffer is filled with a nonzero pattern, so a component that reads as zero afterwards was
  // really written.
  std::vector<char> hit(hitLayout.stride(), 0x55);
  int index = -1;
  float distance = 100;
  const Maths::Rayf ray(Maths::Vec3<float>(0.25f, 0.5f, 3), Maths::Vec3<float>(0, 0, -1));
  ASSERT_TRUE(intersect(triangles, ray, index, distance, hitLayout.format(), hit.data()));

  const Maths::Vec3<float>& normal = hitLayout.getNormal(hit.data());
  // 0.25 * (0,0,1) + 0.25 * (1,0,1) + 0.5 * (0,1,1) = (0.25, 0.5, 1): the normal is interpolated
  // but not brought back to unit length.
  EXPECT_FLOAT_EQ(normal.x, 0.25f);
  EXPECT_FLOAT_EQ(normal.y, 0.5f);
  EXPECT_FLOAT_EQ(normal.z, 1.0f);
  const Maths::Vec4<float> color = Maths::Color4b(hitLayout.getPrimaryColor(hit.data()));
  // Red is 0.25 * 200 = 50 and blue 0.5 * 100 = 50. Colors are stored in whole steps of 1/255, so
  // the tolerance allows one and a half of them for rounding.
  EXPECT_NEAR(color.x, 50 / 255.0f, 1.5f / 255);
  EXPECT_NEAR(color.y, 0.0f, 1.5f / 255);
  EXPECT_NEAR(color.z, 50 / 255.0f, 1.5f / 255);
  EXPECT_NEAR(color.w, 1.0f, 1.5f / 255);
  EXPECT_EQ(hitLayout.getSecondaryColor(hit.data()), 0u);
  EXPECT_FLOAT_EQ(hitLayout.getTexCoord(hit.data(), 0).x, 1.0f);
  EXPECT_FLOAT_EQ(hitLayout.getTexCoord(hit.data(), 0).y, 4.0f);
  EXPECT_EQ(hitLayout.getTexCoord(hit.data(), 1).x, 0.0f);
  EXPECT_EQ(hitLayout.getTexCoord(hit.data(), 1).y, 0.0f);
  // Corner a alone has a blend weight, 1, and its share of the hit is 0.25. The second weight is
  // missing in the mesh and comes out as zero.
  EXPECT_FLOAT_EQ(hitLayout.getBlend(hit.data(), 0), 0.25f);
  EXPECT_EQ(hitLayout.getBlend(hit.data(), 1), 0.0f);
  EXPECT_FLOAT_EQ(hitLayout.getCoord(hit.data()).x, 0.25f);
}

}  // namespace
}  // namespace DrawTest
