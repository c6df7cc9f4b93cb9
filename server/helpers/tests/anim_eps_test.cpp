// Animation tolerances: the table at the coarsest and the finest quality, clones that stand apart, the
// quality setter that keeps the flag, and the stack's top, push and pop.
#include <gtest/gtest.h>

#include "jserverhelpers/anim_eps.h"

namespace {

using JServerHelpers::AnimEps;
using JServerHelpers::AnimEpsStack;
using JServerHelpers::kAnimEpsMissing;

// The tolerances are compared exactly, which works because the values are expected back as stored,
// with no arithmetic in between. The flag is on for quality 4 only, so both states of it are
// created.
TEST(AnimEpsTest, QualitiesGiveTheirRowsAndTheFlagStaysThroughSetQuality) {
  struct Row {
    unsigned int quality;
    float position, rotation, scale;
  } rows[] = {{0, 0.001f, 0.00001f, 0.001f}, {2, 0.00001f, 0.0000005f, 0.00001f}, {4, 0.0000005f, 0.0000005f, 0.0000005f}};
  for (const Row& row : rows) {
    const Utils::Ref<AnimEps> eps = AnimEps::create(row.quality, row.quality == 4);
    EXPECT_EQ(eps->positionEps(), row.position) << row.quality;
    EXPECT_EQ(eps->rotationEps(), row.rotation) << row.quality;
    EXPECT_EQ(eps->scaleEps(), row.scale) << row.quality;
    EXPECT_EQ(eps->frameSample(), row.quality == 4);
  }
  // Created with the flag on and at quality 2, so the change to 0 must replace the position
  // tolerance of 0.00001 with 0.001 and leave the flag alone.
  const Utils::Ref<AnimEps> eps = AnimEps::create(2, true);
  EXPECT_EQ(eps->setQuality(0), 0u);
  EXPECT_EQ(eps->positionEps(), 0.001f);
  EXPECT_TRUE(eps->frameSample());
  EXPECT_EQ(eps->setFrameSample(false), 0u);
  EXPECT_FALSE(eps->frameSample());
}

// Qualities 9 and 100 are both expected to act like 4, once through create and once through the
// setter.
TEST(AnimEpsTest, AQualityBeyondTheTableTakesTheFinestRow) {
  const Utils::Ref<AnimEps> eps = AnimEps::create(9, false);
  EXPECT_EQ(eps->positionEps(), 0.0000005f);
  // Going to the coarsest row first makes sure that the last expectation cannot pass on values
  // left over from creation.
  eps->setQuality(0);
  eps->setQuality(100);
  EXPECT_EQ(eps->scaleEps(), 0.0000005f);
}

TEST(AnimEpsTest, AClonesValuesAreItsOwn) {
  const Utils::Ref<AnimEps> eps = AnimEps::create(0, true);
  // Values that differ from the table rows tested above: a clone built anew from its quality would
  // not have them.
  eps->setPositionEps(0.5f);
  eps->setRotationEps(0.25f);
  eps->setScaleEps(0.125f);
  const Utils::Ref<AnimEps> copy = eps->clone();
  ASSERT_TRUE(copy && copy != eps);
  EXPECT_EQ(copy->positionEps(), 0.5f);
  EXPECT_EQ(copy->rotationEps(), 0.25f);
  EXPECT_EQ(copy->scaleEps(), 0.125f);
  EXPECT_TRUE(copy->frameSample());
  // Changing the copy and then reading the original shows that the two share no storage.
  copy->setPositionEps(1.0f);
  EXPECT_EQ(eps->positionEps(), 0.5f);
}

TEST(AnimEpsStackTest, PopGivesThePushedSetsLastFirstAndThenClonesOfTheBottom) {
  const Utils::Ref<AnimEps> bottom = AnimEps::create(0, false);
  const Utils::Ref<AnimEps> middle = AnimEps::create(2, false);
  const Utils::Ref<AnimEps> upper = AnimEps::create(4, true);
  const Utils::Ref<AnimEpsStack> stack = AnimEpsStack::create(bottom);
  // An empty reference is refused and must not be stacked: the first pop below still gives upper.
  EXPECT_EQ(stack->push(Utils::Ref<AnimEps>()), kAnimEpsMissing);
  EXPECT_EQ(stack->push(middle), 0u);
  EXPECT_EQ(stack->push(upper), 0u);

  Utils::Ref<AnimEps> top;
  EXPECT_EQ(stack->top(top), 0u);
  // The top comes back as a clone, so switching its flag off below must not reach upper.
  ASSERT_TRUE(top && top != upper);
  EXPECT_TRUE(top->frameSample());
  top->setFrameSample(false);

  Utils::Ref<AnimEps> popped;
  EXPECT_EQ(stack->pop(popped), 0u);
  EXPECT_TRUE(popped == upper);
  EXPECT_TRUE(upper->frameSample());
  EXPECT_EQ(stack->pop(popped), 0u);
  EXPECT_TRUE(popped == middle);
  // With the pushed sets gone, pop goes on giving clones of the bottom instead of failing. Two
  // rounds show that the bottom is not used up, and the call to top afterwards still finds it.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(stack->pop(popped), 0u);
    ASSERT_TRUE(popped && popped != bottom);
    EXPECT_EQ(popped->positionEps(), bottom->positionEps());
  }
  EXPECT_EQ(stack->top(top), 0u);
  EXPECT_EQ(top->positionEps(), 0.001f);
}

}  // namespace
