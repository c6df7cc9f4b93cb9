// Particle classes, sequences, sources and instances: the process-wide generator's exact draws from a fresh
// process, the generators' ranges, the loop periods that initialisation gives, motion under gravity and drag,
// and the cuboid's emission and its box, which holds every atom over its whole life.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstring>
#include <random>
#include <set>
#include <vector>

#include "jkit_testing/child_process.h"
#include "jkworld/fx_source.h"
#include "jkworld/fxclass.h"
#include "jkworld/mover.h"
#include "store_test_support.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

using StoreTest::LogCapture;
using Vec3 = Maths::Vec3<float>;
using Vec4 = Maths::Vec4<float>;

// Set in the environment of the child process alone. It tells the child's test that it may count
// on an untouched generator.
const char* const kFreshVariable = "JKWORLD_TEST_FX_FRESH";

// The generator as its definition reads, to follow the library's draws one by one.
class ReferenceRandom {
 public:
  // Gives values in [-1, 1). The low 23 bits of the seed become the mantissa of a float in [2, 4),
  // and 3 is taken off. The first seed from 0 is 1013904223, whose low bits are 7271263; over
  // 4194304 that is 1.7336, so the draw is 2 + 1.7336 - 3 = 0.7336.
  float uniform() {
    // The product is meant to wrap at 32 bits, so the seed must stay an unsigned 32 bit type.
    seed_ = seed_ * 1664525u + 1013904223u;
    const uint32_t bits = (seed_ & 0x7FFFFFu) | 0x40000000u;
    float value;
    // Copying the bytes reads the bit pattern as a float without breaking the aliasing rules that
    // a pointer cast would break.
    memcpy(&value, &bits, sizeof value);
    return value - 3.0f;
  }
  // The pair of one polar draw: the value returned first, then the one kept.
  std::pair<float, float> gaussianPair() {
    float u, v, s;
    do {
      // u is drawn before v. The order is part of the definition: swapping the two would change
      // both results while the seed still moved on alike.
      u = 2.0f * uniform() - 1.0f;
      v = 2.0f * uniform() - 1.0f;
      s = v * v + u * u;
    } while (!(s < 1.0f) || s == 0.0f);
    // For s = 0.5 the factor is the root of -2 * ln(0.5) / 0.5 = 2.7726, so about 1.665.
    const float f = std::sqrt(-2.0f * std::log(s) / s);
    return {v * f, u * f};
  }

 private:
  // Starts at 0 like the generator of a fresh process, so the two agree only while nothing else
  // has drawn.
  uint32_t seed_ = 0;
};

// A zeroed atom record and its view.
struct AtomRecord {
  // The atom is a view onto these bytes. Each call of atom() gives another view of the same
  // record, so a value set through one is read through the next, and a view must not outlive its
  // record.
  unsigned char bytes[JtFxAtom::kSize] = {};
  JtFxAtom atom() { return JtFxAtom(bytes); }
};

Maths::Matrix4f identity() {
  Maths::Matrix4f m;
  m.setIdentity();
  return m;
}

// The generator is one per process and other tests here draw from it, so its first values can be
// checked only in a process of their own. A result of 0 means the child's tests passed.
TEST(FxGenerator, FreshProcessDrawsFollowTheDefinition) {
  EXPECT_EQ(JkitTesting::runTestsInChild("FxGeneratorChild.*", {std::string(kFreshVariable) + "=1"}), 0);
}

// Run by the test above in a child process, where nothing has drawn yet.
TEST(FxGeneratorChild, DrawsFromSeedZeroAndKeepsTheSecondGaussian) {
  // In a normal run other tests may have drawn already, so the exact values below would not hold
  // and the test steps aside.
  if (!getenv(kFreshVariable)) GTEST_SKIP() << "run by the parent test only";
  ReferenceRandom reference;
  const float first = JtFxClass::generate(0.0f, 1.0f, JtFxClass::kUniform);
  EXPECT_NEAR(first, 0.7336f, 1e-4f);
  // Exact equality is wanted. Each library call must be matched by one reference draw in the same
  // order, or all later comparisons go wrong.
  EXPECT_EQ(first, reference.uniform());
  const float second = JtFxClass::generate(0.0f, 1.0f, JtFxClass::kUniform);
  EXPECT_NEAR(second, 0.2525f, 1e-4f);
  EXPECT_EQ(second, reference.uniform());
  // Every turn makes two library calls from one reference pair. The first draws the pair and the
  // second hands out the kept half. It is kept unscaled, as the second call applies its own mean
  // of 0 and spread of 1 and not the 1 and 2 before it.
  for (unsigned int pair = 0; pair < 20; ++pair) {
    const std::pair<float, float> expected = reference.gaussianPair();
    EXPECT_EQ(JtFxClass::generate(1.0f, 2.0f, JtFxClass::kGaussian), 1.0f + 2.0f * expected.first);
    EXPECT_EQ(JtFxClass::generate(0.0f, 1.0f, JtFxClass::kGaussian), expected.second) << "the kept value";
  }
  // Had a kept value cost a draw, the seeds would differ by now and this uniform value would not
  // match.
  EXPECT_EQ(JtFxClass::generate(0.0f, 1.0f, JtFxClass::kUniform), reference.uniform())
      << "the kept value took no draw";
}

// Checks bounds and reachable values without fixing the draws, so it holds whatever the generator
// has given before. The 500 turns are there to let each whole number of the small ranges turn up.
TEST(FxGenerator, RangesOfTheGenerators) {
  std::set<unsigned int> forwards, backwards;
  for (unsigned int i = 0; i < 500; ++i) {
    // The second argument is a half width: 5 + 2 * [-1, 1) gives 3 up to but not including 7.
    const float spread = JtFxClass::generate(5.0f, 2.0f, JtFxClass::kUniform);
    EXPECT_GE(spread, 3.0f);
    EXPECT_LT(spread, 7.0f);
    // A distribution outside the named ones gives the middle value without a spread.
    EXPECT_EQ(JtFxClass::generate(5.0f, 2.0f, static_cast<JtFxClass::distribution>(2)), 5.0f);
    EXPECT_EQ(JtFxClass::generate(uint16_t(3), uint16_t(3)), 3u);
    forwards.insert(JtFxClass::generate(uint16_t(3), uint16_t(5)));
    backwards.insert(JtFxClass::generate(uint16_t(5), uint16_t(2)));
  }
  EXPECT_EQ(forwards, (std::set<unsigned int>{3, 4, 5}));
  // A range running backwards: 4 less up to 1, so 3 or 4, and 5 only for a draw of exactly -1.
  EXPECT_EQ(backwards.count(3) + backwards.count(4), 2u);
  // Besides 3 and 4, which the line above requires, 5 is the one further value accepted, so a 2
  // would fail here.
  EXPECT_TRUE(backwards.size() == 2 || backwards.count(5) == 1);
  // 0.25 s at 512 ticks per second is 128, and with a range of 0 there is nothing random in it.
  EXPECT_EQ(JtFxClass::generateLife(0.25f, 0.0f, JtFxClass::kUniform), 128u);
  // The value lies between -1.5 and -0.5 s. It must stop at 0, because a negative count put into
  // an unsigned type would become a very long life.
  EXPECT_EQ(JtFxClass::generateLife(-1.0f, 0.5f, JtFxClass::kUniform), 0u);
  // Each axis has its own distribution. The unknown one for y leaves 2 as it is in spite of a
  // range of 5, x has no range, and z spreads by 0.5 around 3.
  const JtFxClass::distribution spreads[3] = {JtFxClass::kUniform, static_cast<JtFxClass::distribution>(7),
                                              JtFxClass::kUniform};
  const Vec3 v = JtFxClass::generate(Vec3(1, 2, 3), Vec3(0, 5, 0.5f), spreads);
  EXPECT_EQ(v.x, 1.0f);
  EXPECT_EQ(v.y, 2.0f);
  EXPECT_GE(v.z, 2.5f);
  EXPECT_LT(v.z, 3.5f);
}

// C++ leaves the conversion of NaN or of too large a float to an integer undefined. These
// functions give a fixed result instead, and the tick counts build on it.
TEST(FxGenerator, ConversionsDefineNaNAndOutOfRange) {
  EXPECT_EQ(jtFxRoundToInt(2.5f), 2) << "ties to even";
  EXPECT_EQ(jtFxRoundToInt(-3.5f), -4);
  EXPECT_EQ(jtFxRoundToInt(std::nanf("")), INT32_MIN);
  EXPECT_EQ(jtFxRoundToInt(3e9f), INT32_MIN);
  EXPECT_EQ(jtFxTruncateToInt(-2.9f), -2);
  EXPECT_EQ(jtFxTruncateToInt(INFINITY), INT32_MIN);
  EXPECT_EQ(jtFxTicks(1.0f), 512u);
  // 200 * 512 = 102400 does not fit in 16 bits. What stays is 102400 - 65536 = 36864, so long
  // times wrap and are not held at the largest value.
  EXPECT_EQ(jtFxTicks(200.0f), static_cast<uint16_t>(102400)) << "the low 16 bits";
  EXPECT_EQ(jtFxTicks(1e10f), 0u) << "0x80000000 before the low bits are taken";
}

TEST(FxClass, DefaultsAndTheValuesTheSettersKeep) {
  JtProtector<JtFxClassParticle> particle(new JtFxClassParticle);
  EXPECT_EQ(particle->restitution(), 0.4f);
  EXPECT_EQ(particle->mass(), 1.0f);
  EXPECT_EQ(particle->rows(), 1u);
  EXPECT_EQ(particle->extent().x, 1.0f);
  EXPECT_EQ(particle->radiusInit(), 1.0f);
  EXPECT_EQ(particle->aspectRatio(), 1.0f);
  EXPECT_EQ(particle->atomSize(), 52u);
  // The flag is cleared before a setter is tried, so that the check after it shows that this very
  // setter marks the object as changed.
  particle->modified(false);
  EXPECT_EQ(particle->mass(4.0f), 0u);
  EXPECT_TRUE(particle->modified());
  // The inverse follows the mass: 1 / 4. It is never set on its own here.
  EXPECT_EQ(particle->invMass(), 0.25f);
  particle->modified(false);
  particle->columns(4);
  EXPECT_TRUE(particle->modified());
  particle->rows(2);
  particle->extent(Maths::Vec2<float>(0.5f, 0.25f));
  EXPECT_EQ(particle->invColumns(), 0.25f);
  // A cell's size is the extent over the number of cells: 0.5 / 4 across and 0.25 / 2 down, both
  // 0.125. It must follow when either the grid or the extent changes.
  EXPECT_EQ(particle->uScale(), 0.125f);
  EXPECT_EQ(particle->vScale(), 0.125f);
  particle->modified(false);
  particle->oriDeltaRange(3.0f);
  EXPECT_TRUE(particle->modified());
  EXPECT_EQ(particle->oriDeltaRange(), 3.0f);
}

TEST(FxClass, LoopPeriodsForBothCountTypes) {
  struct Case {
    JtFxClass::loopCountType count;
    float loops;
    unsigned int period;
  };
  // For a life of 1024 ticks, a count of 2 gives 1024 / 2 = 512. The frequency rows expect 128
  // over the rate: 64 for 2 and 256 for 0.5. No loops give 0, which stands for no animation and
  // avoids a division by 0.
  const Case cases[] = {{JtFxClass::kCount, 2.0f, 512}, {JtFxClass::kFrequency, 2.0f, 64},
                        {JtFxClass::kCount, 0.0f, 0}, {JtFxClass::kFrequency, 0.5f, 256}};
  for (const Case& c : cases) {
    JtProtector<JtFxClassParticle> particle(new JtFxClassParticle);
    // Colours and frames must differ at their ends, as here, or the periods stay 0 whatever the
    // loops are.
    particle->endColor(Vec4(0, 0, 0, 1));
    particle->colorCountType(c.count);
    particle->colorLoop(c.loops);
    particle->startFrame(2);
    particle->endFrame(5);
    particle->frameCountType(c.count);
    particle->frameLoop(c.loops);
    AtomRecord record;
    // The life has to be in the record before initialiseAtom, which works out the periods from it.
    record.atom().life(1024);
    // An empty atom as the second argument means that there is no parent, so the class starts a
    // new atom from its own values.
    EXPECT_TRUE(particle->initialiseAtom(record.atom(), JtFxAtom()));
    EXPECT_EQ(record.atom().colorPeriod(), c.period) << c.loops;
    EXPECT_EQ(record.atom().framePeriod(), c.period) << c.loops;
  }
  // A class left at its defaults has equal ends for both colour and frame, so a life alone must
  // not start a loop.
  JtProtector<JtFxClassParticle> plain(new JtFxClassParticle);
  AtomRecord record;
  record.atom().life(1024);
  plain->initialiseAtom(record.atom(), JtFxAtom());
  EXPECT_EQ(record.atom().colorPeriod(), 0u) << "equal colours do not animate";
  EXPECT_EQ(record.atom().framePeriod(), 0u) << "one frame does not animate";
}

// The start lies above the end, so this takes the backward case of the whole number generator
// through a class.
TEST(FxClass, RandomFramesLieBetweenTheEnds) {
  JtProtector<JtFxClassParticle> particle(new JtFxClassParticle);
  particle->startFrame(6);
  particle->endFrame(3);
  particle->frameInterpType(JtFxClass::kRandom);
  std::set<unsigned int> frames;
  for (unsigned int i = 0; i < 300; ++i) {
    AtomRecord record;
    record.atom().life(100);
    particle->initialiseAtom(record.atom(), JtFxAtom());
    frames.insert(record.atom().randomFrame());
  }
  // Both inner frames must turn up in 300 atoms. The ends are allowed but not required, so the two
  // bounds below take them in.
  EXPECT_EQ(frames.count(4) + frames.count(5), 2u);
  EXPECT_GE(*frames.begin(), 3u);
  EXPECT_LE(*frames.rbegin(), 6u);
}

TEST(FxClass, NewAtomsSpreadTheirRadiusAndChildrenKeepTheParents) {
  JtProtector<JtFxClassParticle> particle(new JtFxClassParticle);
  particle->radiusInit(0.0f);
  AtomRecord record;
  EXPECT_FALSE(particle->initialiseAtom(record.atom(), JtFxAtom())) << "a radius not above 0 makes no atom";
  particle->radiusInit(2.0f);
  particle->oriInit(0.5f);
  particle->radiusDelta(-0.25f);
  particle->oriDelta(3.0f);
  // With no ranges set the values come out exactly as given, so they can be compared for equality.
  EXPECT_TRUE(particle->initialiseAtom(record.atom(), JtFxAtom()));
  EXPECT_EQ(record.atom().radius(), 2.0f);
  EXPECT_EQ(record.atom().orientation(), 0.5f);
  EXPECT_EQ(record.atom().radiusDelta(), -0.25f);
  EXPECT_EQ(record.atom().orientationDelta(), 3.0f);
  AtomRecord child;
  JtProtector<JtFxClassParticle> next(new JtFxClassParticle);
  next->radiusInit(9.0f);
  next->radiusDelta(1.0f);
  // The parent's radius is moved away from its class's start of 2, so the child's 1.5 can only
  // have come from the atom itself.
  record.atom().radius(1.5f);
  // With a parent given, the state an eye can follow, radius and turn, goes on without a jump, and
  // the rates come from the new class. The start radius of 9 is not used.
  EXPECT_TRUE(next->initialiseAtom(child.atom(), record.atom()));
  EXPECT_EQ(child.atom().radius(), 1.5f) << "the parent's radius";
  EXPECT_EQ(child.atom().orientation(), 0.5f);
  EXPECT_EQ(child.atom().radiusDelta(), 1.0f) << "the new class's rate";
}

TEST(FxClass, MotionUnderGravityAndDrag) {
  JtProtector<JtFxClassParticle> particle(new JtFxClassParticle);
  AtomRecord record;
  record.atom().radius(1.0f);
  const float dt = 0.5f;
  // The last argument is a force, which with a mass of 1 equals the acceleration. Input and output
  // are the same record, so every input must be read before it is overwritten.
  EXPECT_TRUE(particle->evolveAtom(dt, record.atom(), record.atom(), Vec3(0, -10, 0)));
  // The way under constant acceleration is half of a * t * t: -5 * 0.25 = -1.25, while the speed
  // reaches -5.
  EXPECT_EQ(record.atom().position().y, -5.0f * dt * dt);
  EXPECT_EQ(record.atom().velocity().y, -10.0f * dt);
  EXPECT_EQ(record.atom().position().x, 0.0f);

  // Drag: k = r (resist1 + resist2 r |v|), a = (F - k v) / m.
  particle->resist1(0.5f);
  particle->resist2(0.25f);
  particle->mass(2.0f);
  AtomRecord in, out;
  in.atom().velocity(Vec3(3, 0, 4));
  in.atom().radius(2.0f);
  in.atom().radiusDelta(-1.0f);
  in.atom().orientationDelta(2.0f);
  EXPECT_TRUE(particle->evolveAtom(1.0f, in.atom(), out.atom(), Vec3(0, 0, 0)));
  // The speed of (3, 0, 4) is 5 and the radius before the step is 2, so k = 2 * (0.5 + 2.5) = 6.
  // The acceleration in x is -6 * 3 / 2 = -9, which takes the speed from 3 to -6, and z ends at 4
  // - 6 = -2.
  const float k = 2.0f * (0.5f + 0.25f * 2.0f * 5.0f);
  EXPECT_FLOAT_EQ(out.atom().velocity().x, 3.0f - k * 3.0f / 2.0f);
  EXPECT_FLOAT_EQ(out.atom().position().z, 4.0f - k * 4.0f / 2.0f * 0.5f);
  EXPECT_EQ(out.atom().radius(), 1.0f);
  EXPECT_EQ(out.atom().orientation(), 2.0f);
  EXPECT_EQ(out.atom().radiusDelta(), -1.0f) << "the rates are copied";
  // The radius is 1 after the last step, so a rate of -2 over 1 s takes it to -1, and the result
  // tells the caller that the atom has ended.
  out.atom().radiusDelta(-2.0f);
  EXPECT_FALSE(particle->evolveAtom(1.0f, out.atom(), out.atom(), Vec3(0, 0, 0))) << "a negative radius";
  out.atom().radius(-0.0f);
  // The rate must be minus zero too, as adding plus zero to minus zero gives plus zero. Minus zero
  // compares equal to 0, so the sign itself decides here and a plain comparison with 0 would not
  // do.
  out.atom().radiusDelta(-0.0f);
  EXPECT_FALSE(particle->evolveAtom(1.0f, out.atom(), out.atom(), Vec3(0, 0, 0))) << "a radius of minus zero";
  out.atom().radius(0.0f);
  out.atom().radiusDelta(0.0f);
  EXPECT_TRUE(particle->evolveAtom(1.0f, out.atom(), out.atom(), Vec3(0, 0, 0))) << "zero is not negative";
}

TEST(FxSequence, WritersAndTheBoundsOfReplacing) {
  LogCapture log;
  JtProtector<JtFxClassParticle> particle(new JtFxClassParticle);
  JtProtector<JtFxClassSequence> sequence(new JtFxClassSequence);
  sequence->modified(false);
  EXPECT_EQ(sequence->add(JtFxClassUse(particle->JtStorableBase::self(), 1.0f)), 0u);
  EXPECT_TRUE(sequence->modified());
  sequence->modified(false);
  // Index 1 is one past the single entry. The call changes nothing and logs an error, yet still
  // returns 0, so a caller can't learn of the refusal from the result.
  EXPECT_EQ(sequence->set(1, JtFxClassUse(particle->JtStorableBase::self(), 5.0f)), 0u);
  EXPECT_FALSE(sequence->modified());
  EXPECT_TRUE(log.errorMentions("Vector bounds error"));
  EXPECT_EQ(sequence->size(), 1u);
  sequence->set(0, JtFxClassUse(particle->JtStorableBase::self(), 2.0f, 0.5f, JtFxClass::kGaussian));
  EXPECT_TRUE(sequence->modified());
  EXPECT_TRUE(sequence->get()[0] == JtFxClassUse(particle->JtStorableBase::self(), 2.0f, 0.5f, JtFxClass::kGaussian));
  // The class and the life are the same; the range and the distribution alone make the two uses
  // unequal.
  EXPECT_FALSE(sequence->get()[0] == JtFxClassUse(particle->JtStorableBase::self(), 2.0f));
  sequence->clear();
  EXPECT_EQ(sequence->size(), 0u);
}

// A sequence of particle classes, each with the life, range, radius and growth given.
struct UsePlan {
  // The plans are written as plain lists, so the order of these fields gives the numbers their
  // meaning. Life and its range are in seconds.
  float life, range, radius, radiusRange, growth, growthRange;
};

JtOIDRef<JtFxClassSequence> sequenceOf(const std::vector<UsePlan>& plans,
                                       std::vector<JtProtector<JtFxClassParticle>>& classes) {
  JtProtector<JtFxClassSequence> sequence(new JtFxClassSequence);
  for (const UsePlan& plan : plans) {
    JtProtector<JtFxClassParticle> particle(new JtFxClassParticle);
    particle->radiusInit(plan.radius);
    particle->radiusRange(plan.radiusRange);
    particle->radiusDelta(plan.growth);
    particle->radiusDeltaRange(plan.growthRange);
    sequence->add(JtFxClassUse(particle->JtStorableBase::self(), plan.life, plan.range, JtFxClass::kUniform));
    // The classes are stored in the order of the plans, which lets a caller find the class of use
    // i at index i.
    classes.push_back(particle);
  }
  classes.push_back(JtProtector<JtFxClassParticle>(sequence->JtStorableBase::self().demand()));
  return sequence->JtStorableBase::self();
}

TEST(FxSource, RatesLifetimeAndDistributionSetters) {
  std::vector<JtProtector<JtFxClassParticle>> pins;
  JtProtector<JtFxSourceCuboid> source(new JtFxSourceCuboid);
  EXPECT_EQ(source->generationRate(), 1.0f);
  EXPECT_EQ(source->maxLifetime(), 0.0f);
  source->fxClassSequence(sequenceOf({{1.0f, 0.5f, 1, 0, 0, 0}, {2.0f, 0.25f, 1, 0, 0, 0}}, pins));
  // The longest life adds up every use at the top of its range: 1 + 0.5 + 2 + 0.25 = 3.75 s.
  EXPECT_EQ(source->maxLifetime(), 3.75f);
  source->modified(false);
  // There are three axes, so 3 is the first index refused. The refusal must also leave the object
  // unmarked.
  EXPECT_EQ(source->locationDist(3, JtFxClass::kGaussian), JtFxSourceCuboid::kInvalidArgument);
  EXPECT_FALSE(source->modified());
  EXPECT_EQ(source->velocityDist(2, JtFxClass::kGaussian), 0u);
  EXPECT_EQ(source->velocityDist(2), JtFxClass::kGaussian);
  // Reading beyond the axes has no error result; it gives the uniform distribution.
  EXPECT_EQ(source->velocityDist(5), JtFxClass::kUniform);
  const JtFxClass::distribution all[3] = {JtFxClass::kGaussian, JtFxClass::kUniform, JtFxClass::kGaussian};
  source->locationDist(all);
  EXPECT_EQ(source->locationDist()[2], JtFxClass::kGaussian);
  // Two settings are switched on and one off again, to show that clearing one does not disturb the
  // other.
  source->addEmitterVelocity(true);
  source->worldVelocity(true);
  source->addEmitterVelocity(false);
  EXPECT_TRUE(source->worldVelocity());
  EXPECT_FALSE(source->addEmitterVelocity());
}

TEST(FxSource, EmissionPlacesAndTurnsThroughTheMatrix) {
  JtProtector<JtFxSourceCuboid> source(new JtFxSourceCuboid);
  source->velocity(Vec3(1, 0, 0));
  Maths::Matrix4f m = identity();
  // Row 0 is where the x axis goes, so a velocity of (1, 0, 0) comes out along y. Row 3 moves
  // places but must not be added to velocities.
  m[0] = Maths::Vec4<float>(0, 1, 0, 0);
  m[1] = Maths::Vec4<float>(-1, 0, 0, 0);
  m[3] = Maths::Vec4<float>(5, 6, 7, 1);
  m.setflags(Maths::kRotated | Maths::kTranslated);
  AtomRecord record;
  // The emitter's own velocity of 9 along z is handed in here but has no effect until the source
  // is told to add it.
  source->initialiseAtom(record.atom(), m, Vec3(0, 0, 9));
  EXPECT_EQ(record.atom().position().x, 5.0f);
  EXPECT_EQ(record.atom().position().z, 7.0f);
  EXPECT_EQ(record.atom().velocity().y, 1.0f) << "x turned by row 0";
  EXPECT_EQ(record.atom().velocity().z, 0.0f);
  source->addEmitterVelocity(true);
  source->initialiseAtom(record.atom(), m, Vec3(0, 0, 9));
  EXPECT_EQ(record.atom().velocity().z, 9.0f);
  // The range is a half width on each axis, so y stays between -2 and 2 and z between -3 and 3.
  source->locationRange(Vec3(1, 2, 3));
  for (unsigned int i = 0; i < 100; ++i) {
    source->initialiseAtom(record.atom(), identity(), Vec3(0, 0, 0));
    EXPECT_LE(std::fabs(record.atom().position().y), 2.0f);
    EXPECT_LE(std::fabs(record.atom().position().z), 3.0f);
  }
}

// Every atom of random cuboids, stepped through its whole life with the classes' motion, stays inside the
// box with its radius.
TEST(FxSource, TheBoxHoldsEveryAtomOverItsWholeLife) {
  // The fixed seed repeats the engine's numbers in every run. The lives and starts of the atoms
  // come from the library's own generator, which goes on from the tests before.
  std::mt19937 random(11);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  for (unsigned int trial = 0; trial < 30; ++trial) {
    std::vector<JtProtector<JtFxClassParticle>> pins;
    const float growth = 0.3f * unit(random);
    // The first life lies around 0.1 to 0.9 s with a range of 0.2, so it can fall below zero. Such
    // an atom gets a life of 0 and skips straight to its second use.
    const std::vector<UsePlan> plans = {{0.5f + 0.4f * unit(random), 0.2f, 0.5f, 0.2f, growth, 0.1f},
                                        {0.3f + 0.2f * unit(random), 0.1f, 0.3f, 0.1f, 0.2f, 0.05f}};
    JtProtector<JtFxSourceCuboid> source(new JtFxSourceCuboid(sequenceOf(plans, pins)));
    // Adding 1 to a value in [-1, 1) keeps the range from being negative; the velocity range and
    // gravity below are shifted in the same way.
    source->locationRange(Vec3(unit(random) + 1, unit(random) + 1, 0.5f));
    source->velocity(Vec3(4 * unit(random), 4 * unit(random), 4 * unit(random)));
    source->velocityRange(Vec3(2 * unit(random) + 2, 1.0f, 0.0f));
    source->gravity(Vec3(0.0f, -9.8f * (unit(random) + 1), 3 * unit(random)));
    // The box is taken once from the settings before any atom is made, so it must hold for the
    // furthest draws and not just for the atoms met here.
    const Maths::Box3f box = source->box();
    const Vec3 gravity = source->gravity();
    for (unsigned int n = 0; n < 20; ++n) {
      AtomRecord record;
      JtFxAtom atom = record.atom();
      source->initialiseAtom(atom, identity(), Vec3(0, 0, 0));
      float radius = 0.0f;
      for (unsigned int use = 0; use < plans.size(); ++use) {
        JtFxClassParticle& useClass = *pins[use];
        const unsigned int life = JtFxClass::generateLife(plans[use].life, plans[use].range, JtFxClass::kUniform);
        atom.life(static_cast<uint16_t>(life));
        // initialiseAtom writes into the atom while it reads the parent. The copy keeps the end
        // state of the last use unchanged during that, and the first use has no parent.
        AtomRecord parent;
        memcpy(parent.bytes, record.bytes, sizeof record.bytes);
        if (!useClass.initialiseAtom(atom, use == 0 ? JtFxAtom() : parent.atom())) break;
        // Steps of 16 ticks are 1/32 s. A life that is no multiple of 16 is overrun by the last
        // step: 100 ticks take 7 steps, or 112, and the atom must be inside the box even then.
        for (unsigned int tick = 0; tick < life; tick += 16) {
          // Gravity is an acceleration while evolveAtom takes a force, hence the product with the
          // mass.
          if (!useClass.evolveAtom(16.0f / 512.0f, atom, atom, gravity * useClass.mass())) break;
          radius = atom.radius();
          const Vec3 p = atom.position();
          // The atom counts as a ball, so its radius is taken into account on both sides of each
          // axis and the box must leave room for its growth.
          EXPECT_TRUE(p.x - radius >= box.min.x && p.x + radius <= box.max.x && p.y - radius >= box.min.y &&
                      p.y + radius <= box.max.y && p.z - radius >= box.min.z && p.z + radius <= box.max.z)
              << "trial " << trial << " atom " << n << " at " << p.x << " " << p.y << " " << p.z;
        }
      }
    }
  }
}

TEST(FxInstance, RatesFollowTheSourceUnlessOverridden) {
  JtProtector<JtFxSourceCuboid> source(new JtFxSourceCuboid);
  source->generationRate(30.0f);
  JtProtector<JtMover> mover(new JtMover);
  JtProtector<JtFxInstance> instance(new JtFxInstance(mover->self(), source->JtStorableBase::self()));
  EXPECT_EQ(instance->generationRate(), 30.0f);
  source->generationRate(12.0f);
  EXPECT_EQ(instance->generationRate(), 12.0f) << "the source's current rate";
  // The instance stores its own rate but does not use it until the override is switched on, so the
  // source's 12 is still the answer.
  instance->generationRate(4.0f);
  EXPECT_EQ(instance->generationRate(), 12.0f);
  instance->overrideGenRate(true);
  EXPECT_EQ(instance->generationRate(), 4.0f);
  // Visibility is moved off its default first, so that equal caps in the copy show that they were
  // really carried over.
  instance->setVisible(false);
  JtProtector<JtMover> other(new JtMover);
  // The copy goes onto another mover but shares the source, so a later change of that source
  // concerns both instances.
  const JtProtector<JtFxInstance> copy(instance->clone(other->self()).demand());
  ASSERT_TRUE(copy.valid());
  EXPECT_TRUE(jtIsExactly<JtFxInstance>(*copy));
  EXPECT_EQ(copy->generationRate(), 4.0f);
  EXPECT_TRUE(copy->overrideGenRate());
  EXPECT_EQ(copy->caps(), instance->caps());
  EXPECT_TRUE(copy->geom() == source->JtStorableBase::self());
  // Without a source there is no rate to follow, and the answer is 0 and not a failure.
  JtProtector<JtFxInstance> blank(new JtFxInstance(mover->self(), JtOIDRef<JtFxSource>()));
  EXPECT_EQ(blank->generationRate(), 0.0f);
}

// Being disabled and being invisible are one state seen from two sides: setting either is read
// back through the other, down to the visible bit in the caps.
TEST(FxSource, VisibilityAndDisabling) {
  JtProtector<JtFxSourceCuboid> source(new JtFxSourceCuboid);
  source->setVisible(false);
  EXPECT_TRUE(source->disabled());
  source->setVisible(true);
  EXPECT_FALSE(source->disabled());
  source->disabled(true, nullptr);
  EXPECT_TRUE(source->disabled());
  EXPECT_EQ(source->caps() & JtGeomCaps::kVisible, 0u);
}

}  // namespace
