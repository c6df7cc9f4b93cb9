// Wedges (their constructors and equality over normals and texture coordinates, with signed zeros), hit
// records that copy their references, and compressed transforms.
#include "jkworld/intersection.h"

#include <gtest/gtest.h>

#include <cmath>

#include "jkstore/oid_info.h"
#include "jkworld/compressed_transform.h"
#include "jkworld/light.h"
#include "store_test_support.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

TEST(Wedge, ConstructorsFillTheirFields) {
  // A default wedge has colour 0, unlike those built from a normal or from floats, which start
  // opaque white with all bits set.
  JtWedge blank;
  EXPECT_EQ(blank.color().value(), 0u);
  JtWedge fromNormal(Maths::Vec3<float>(0.0f, 1.0f, 0.0f));
  EXPECT_EQ(fromNormal.vertex(), 0u);
  EXPECT_EQ(fromNormal.color().value(), 0xFFFFFFFFu);
  EXPECT_EQ(fromNormal.texco().x, 0.0f);
  EXPECT_EQ(fromNormal.normal().y, 1.0f);
  // The vertex keeps the low 16 bits of its argument: 0x12345 becomes 0x2345.
  JtWedge fromFloats(1.0f, 2.0f, 3.0f, 0.25f, 0.75f, 0x12345u);
  EXPECT_EQ(fromFloats.vertex(), 0x2345u);
  EXPECT_EQ(fromFloats.normal().z, 3.0f);
  EXPECT_EQ(fromFloats.texco().y, 0.75f);
  EXPECT_EQ(fromFloats.color().value(), 0xFFFFFFFFu);
  JtWedge whole(7, Maths::Color4b(0x80402010u), Maths::Vec3<float>(1.0f, 0.0f, 0.0f), Maths::Vec2<float>(0.5f, 0.5f));
  JtWedge copy = whole;
  EXPECT_EQ(copy.vertex(), 7u);
  EXPECT_EQ(copy.color().value(), 0x80402010u);
}

TEST(Wedge, EqualityComparesNormalsAndTextureCoordinatesOnly) {
  JtWedge a(1.0f, 0.0f, 0.0f, 0.5f, 0.5f, 1);
  // Differs from the first in its vertex, and then in its colour, yet stays equal; only a change
  // of normal or texture coordinate counts.
  JtWedge b(1.0f, 0.0f, 0.0f, 0.5f, 0.5f, 2);
  b.color(0x11223344u);
  EXPECT_TRUE(a == b);
  b.texco(Maths::Vec2<float>(0.5f, 0.25f));
  EXPECT_FALSE(a == b);
  JtWedge other(1.0f, 0.5f, 0.0f, 0.5f, 0.5f, 1);
  EXPECT_FALSE(a == other);
}

// Ordinary float comparison takes -0 and 0 as equal both ways. This equality does not: with the
// negative zero on the left it fails, with it on the right it holds. Code that looks up or merges
// wedges therefore depends on which operand comes first.
TEST(Wedge, ANegativeZeroMatchesOnlyOneWay) {
  JtWedge negative(-0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0);
  JtWedge positive(0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0);
  EXPECT_FALSE(negative == positive);
  EXPECT_TRUE(positive == negative);
  EXPECT_TRUE(negative == negative);
}

TEST(Intersection, CopiesCountTheirReferences) {
  JtProtector<JtLight> light(new JtLight);
  const OIDInfo* record = light->JtStorableBase::self().info();
  // The light's protector and references may already count, so the checks measure from here and
  // not from 0.
  const unsigned int before = record->refCount();
  JtIntersection hit;
  EXPECT_FALSE(hit.body().valid() || hit.geom().valid() || hit.surface().valid());
  EXPECT_EQ(hit.wedge().color().value(), 0u);
  hit.geom(light->JtStorableBase::self());
  hit.point(Maths::Vec3<float>(1.0f, 2.0f, 3.0f));
  hit.dist(2.5f);
  hit.index(3);
  EXPECT_EQ(record->refCount(), before + 1);
  {
    JtIntersection copy(hit);
    EXPECT_EQ(record->refCount(), before + 2);
    EXPECT_TRUE(copy.geom() == hit.geom());
    EXPECT_EQ(copy.dist(), 2.5f);
    EXPECT_EQ(copy.index(), 3u);
    JtIntersection assigned;
    // Assignment must take a reference of its own, as the copy constructor does; both are given
    // back when the block ends, leaving the one in the first hit.
    assigned = copy;
    EXPECT_EQ(record->refCount(), before + 3);
  }
  EXPECT_EQ(record->refCount(), before + 1);
}

TEST(CompressedTransform, QuaternionComponentsKeepFourteenFractionBits) {
  CompressedQuat4f identity(Maths::Quat4f(1.0f, 0.0f, 0.0f, 0.0f));
  EXPECT_EQ(identity.components()[0], 16384);
  EXPECT_EQ(identity.components()[1], 0);
  EXPECT_EQ(identity.quat().x, 1.0f);
  // Values are scaled by 16384 and cut towards zero: 0.70710678 gives 11585.24 and is kept as
  // 11585, which reads back as 0.70709228515625. For 0.99999 the product is 16383.8, so either
  // sign keeps 16383 and never rounds up to one.
  CompressedQuat4f half(Maths::Quat4f(0.70710678f, -0.5f, 0.99999f, -0.99999f));
  EXPECT_EQ(half.components()[0], 11585);
  EXPECT_EQ(half.components()[1], -8192);
  EXPECT_EQ(half.components()[2], 16383);
  EXPECT_EQ(half.components()[3], -16383);
  EXPECT_EQ(half.quat().x, 0.70709228515625f);
  EXPECT_EQ(half.quat().y, -0.5f);
  // 3 * 16384 = 49152 does not fit in 16 signed bits, so it stops at the limit instead of wrapping
  // to the other sign. A NaN becomes 0.
  CompressedQuat4f outOfRange(Maths::Quat4f(3.0f, -3.0f, std::nanf(""), 0.0f));
  EXPECT_EQ(outOfRange.components()[0], 32767);
  EXPECT_EQ(outOfRange.components()[1], -32768);
  EXPECT_EQ(outOfRange.components()[2], 0);
}

TEST(CompressedTransform, PartsAreCopiedUnchanged) {
  CompressedTransform transform(CompressedVec3f(Maths::Vec3<float>(1.0f, 2.0f, 3.0f)),
                                CompressedVec3f(Maths::Vec3<float>(0.5f, 0.5f, 0.5f)),
                                CompressedQuat4f(Maths::Quat4f(0.0f, 0.0f, 0.0f, 1.0f)));
  CompressedTransform copy;
  copy = transform;
  EXPECT_EQ(copy.position().vec().z, 3.0f);
  EXPECT_EQ(copy.scale().vec().x, 0.5f);
  EXPECT_EQ(copy.orientation().components()[3], 16384);
}

}  // namespace
