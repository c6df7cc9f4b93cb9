// The particle kinds' refusals and the equality of class uses, field by field.
#include <gtest/gtest.h>

#include "jserver/kinds.h"
#include "jserver/mesh.h"
#include "jserver_test_support.h"

namespace {

using J::Database;

// Gives each test a new fx.j that allows creating. Objects made in it can also be found without
// naming the database.
class FxTest : public JServerTest::DatabaseFixture {
 protected:
  void SetUp() override { database_ = open("fx.j", Database::kReadModifyCreate); }

  Database database_;
};

TEST_F(FxTest, ValuesTheWorldCannotHoldAreRefusedAndChangeNothing) {
  J::FxClassParticle spark = J::FxClassParticle::create("spark", database_);
  // A value other than the default is set first, so the later check can tell a refusal that left
  // it alone from one that reset it to 0.
  EXPECT_EQ(spark.setStartFrame(7), 0u);
  // 65536 is one more than 16 bits can hold. Cut to 16 bits it would become 0, so it is refused
  // instead of stored.
  EXPECT_NE(spark.setStartFrame(65536) & 0x80000000u, 0u);
  EXPECT_NE(spark.setEndFrame(0xFFFFFFFFu) & 0x80000000u, 0u);
  EXPECT_EQ(spark.startFrame(), 7u);
  // No end frame was accepted, so it still has its starting value, 0.
  EXPECT_EQ(spark.endFrame(), 0u);
  EXPECT_EQ(spark.setRows(2), 0u);
  // Zero rows or columns are refused. Rows keep the 2 set before, while columns keep the 1 they
  // start with.
  EXPECT_NE(spark.setRows(0) & 0x80000000u, 0u);
  EXPECT_NE(spark.setColumns(0) & 0x80000000u, 0u);
  EXPECT_EQ(spark.rows(), 2u);
  EXPECT_EQ(spark.columns(), 1u);

  J::FxSourceCuboid jet = J::FxSourceCuboid::create("jet", database_);
  EXPECT_EQ(jet.setLocationDist(2, J::FxClass::kGaussian), 0u);
  // The axes are 0 to 2, so 3 is the first index past the end and 0xFFFFFFFF is what -1 becomes as
  // an unsigned number.
  EXPECT_NE(jet.setLocationDist(3, J::FxClass::kGaussian) & 0x80000000u, 0u);
  EXPECT_NE(jet.setVelocityDist(0xFFFFFFFFu, J::FxClass::kGaussian) & 0x80000000u, 0u);
  // Reading an axis that does not exist answers kUniform, which is also what the axes start with.
  EXPECT_EQ(jet.locationDist(3), J::FxClass::kUniform);
  EXPECT_EQ(jet.locationDist(2), J::FxClass::kGaussian);
  // The refused call must not have landed on one of the real axes.
  for (unsigned int axis = 0; axis < 3; ++axis) EXPECT_EQ(jet.velocityDist(axis), J::FxClass::kUniform) << axis;
}

TEST_F(FxTest, HandlesOfAnotherKindAreNotParticleObjects) {
  J::Zone zone = J::Zone::create("zone", database_);
  J::Mesh mesh = J::Mesh::create("mesh", database_);
  J::FxSourceCuboid jet = J::FxSourceCuboid::create("jet", database_);
  // The cast of a mesh gives an invalid source, and the group is valid, so the source is what the
  // creation fails on. The next line turns this round: a good source with no group.
  EXPECT_FALSE(J::FxInstance::create("wrong", J::FxSource::cast(mesh), zone.root(), database_).valid());
  EXPECT_FALSE(J::FxInstance::create("homeless", jet, J::Group(), database_).valid());
  EXPECT_FALSE(J::FxClass::cast(mesh).valid());
  EXPECT_FALSE(J::FxSource::cast(mesh).valid());

  J::FxClass none;
  EXPECT_NE(none.setMass(2.0f) & 0x80000000u, 0u);
  EXPECT_EQ(none.mass(), 0.0f);
  // An invalid sequence counts as empty and cannot be added to.
  EXPECT_EQ(J::FxClassSequence().size(), 0u);
  EXPECT_NE(J::FxClassSequence().add(J::FxClassUse()) & 0x80000000u, 0u);
  // A sequence names a particle class, never another object.
  EXPECT_EQ(jet.setFxClassSequence(J::FxClassSequence::cast(mesh)), 0u);
  // The cast gave an invalid sequence. Setting that is accepted with 0 and leaves the source
  // without a sequence.
  EXPECT_FALSE(jet.fxClassSequence().valid());
}

TEST_F(FxTest, UsesAreEqualOnlyWhenEveryFieldIs) {
  J::FxClassParticle spark = J::FxClassParticle::create("spark", database_);
  J::FxClassParticle smoke = J::FxClassParticle::create("smoke", database_);
  const J::FxClassUse use(spark, 1.0f, 0.5f, J::FxClass::kGaussian);
  // The class is looked up again here, so equality must go by the object behind the handle and not
  // by the handle the use was built from.
  EXPECT_TRUE(use == J::FxClassUse(J::FxClassParticle::find("spark"), 1.0f, 0.5f, J::FxClass::kGaussian));
  // Each entry departs from use in one field: another class, no class, the first number, the
  // second, the distribution. The step from 1.0 to 1.0001 shows that floats are compared without
  // tolerance.
  const J::FxClassUse others[] = {
      J::FxClassUse(smoke, 1.0f, 0.5f, J::FxClass::kGaussian),
      J::FxClassUse(J::FxClass(), 1.0f, 0.5f, J::FxClass::kGaussian),
      J::FxClassUse(spark, 1.0001f, 0.5f, J::FxClass::kGaussian),
      J::FxClassUse(spark, 1.0f, 0.0f, J::FxClass::kGaussian),
      J::FxClassUse(spark, 1.0f, 0.5f, J::FxClass::kUniform),
  };
  for (const J::FxClassUse& other : others) {
    EXPECT_FALSE(use == other);
    // Checked beside == so that the two operators cannot disagree.
    EXPECT_TRUE(use != other);
  }
}

TEST_F(FxTest, SetReplacesOneUseInPlaceAndRefusesPastTheEnd) {
  J::FxClassParticle spark = J::FxClassParticle::create("spark", database_);
  J::FxClassParticle smoke = J::FxClassParticle::create("smoke", database_);
  J::FxClassSequence burst = J::FxClassSequence::create("burst", database_);
  burst.add(J::FxClassUse(spark, 1.0f));
  burst.add(J::FxClassUse(smoke, 2.0f));
  burst.add(J::FxClassUse(spark, 3.0f));

  // The middle entry is replaced, so a change that slipped to either neighbour or altered the size
  // would show below.
  EXPECT_EQ(burst.set(1, J::FxClassUse(spark, 4.0f, 0.5f, J::FxClass::kGaussian)), 0u);
  ASSERT_EQ(burst.size(), 3u);
  EXPECT_TRUE(burst.at(0) == J::FxClassUse(spark, 1.0f));
  EXPECT_TRUE(burst.at(1) == J::FxClassUse(spark, 4.0f, 0.5f, J::FxClass::kGaussian));
  EXPECT_TRUE(burst.at(2) == J::FxClassUse(spark, 3.0f));

  // Index 3 equals the size. set does not append, so the first index past the end is refused just
  // like a call on an invalid sequence.
  EXPECT_NE(burst.set(3, J::FxClassUse(smoke, 5.0f)) & 0x80000000u, 0u);
  EXPECT_NE(J::FxClassSequence().set(0, J::FxClassUse(smoke, 5.0f)) & 0x80000000u, 0u);
  EXPECT_EQ(burst.size(), 3u);
  // Reading past the end gives a default use, not the last entry.
  EXPECT_TRUE(burst.at(3) == J::FxClassUse());
}

}  // namespace
