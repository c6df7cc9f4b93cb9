// Particle renderables over the recording driver, with the game clock stepped: emission and the partial first
// steps, redrawing at the same time, passage through the class uses, the frames, colours and cell corners in
// the records written into the dynamic model's memory, the instance's rate, the buffers per body and the
// shader that follows the first class's texture. Then the draw stack with its own tick rule.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "jdraw/dynamic_model.h"
#include "jdraw/shader.h"
#include "jkservices/game_clock.h"
#include "jkworld/cache_body.h"
#include "jkworld/cache_fx_source.h"
#include "jkworld/fx_stack.h"
#include "jkworld/mover.h"
#include "render_cache_fixture.h"
#include "store_test_support.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

using DisplayRecorder::Recorder;
using RenderTest::RenderCacheFixture;
using StoreTest::LogCapture;
using Vec3 = Maths::Vec3<float>;
using Vec4 = Maths::Vec4<float>;

// Moves the process-wide game clock on by a relative step. A failed ASSERT here returns from this
// helper alone, so the calling test goes on with the clock where it was.
void advanceClock(double seconds) {
  JtGameClock& clock = JtGameClock::theGameClock();
  ASSERT_TRUE(clock.step(Utils::Time(seconds)));
}

// The records a recorded dynamic model holds, read from its memory.
std::vector<ParticleVertex> recordsOf(const std::string& model) {
  // Takes the bytes the recorder holds for the named model. The division drops a trailing part
  // record, so the result counts whole records.
  const std::vector<unsigned char> bytes = Recorder::theRecorder().heldVertices(model);
  std::vector<ParticleVertex> records(bytes.size() / sizeof(ParticleVertex));
  // An empty vector may give a null data pointer, which memcpy must not be handed even for zero
  // bytes.
  if (!records.empty()) memcpy(records.data(), bytes.data(), records.size() * sizeof(ParticleVertex));
  return records;
}

// Builds one body from a cuboid source and a mover, and leaves the class sequence empty. A test
// must call addUse before its first draw so that the source has a class to emit.
class FxRender : public RenderCacheFixture {
 protected:
  FxRender() {
    sequence = JtProtector<JtFxClassSequence>(new JtFxClassSequence);
    source = JtProtector<JtFxSourceCuboid>(new JtFxSourceCuboid(sequence->JtStorableBase::self()));
    // With a speed of 1 along x, the distance an atom has moved in x equals the seconds it was
    // stepped, which the first test reads back.
    source->velocity(Vec3(1, 0, 0));
    mover = chain.moverIn(0);
    mover->position(JtOIDRef<JtMover>(), Vec3(10, 20, 30));
    mover->upToDate();
    instance = JtProtector<JtFxInstance>(new JtFxInstance(mover->self(), source->JtStorableBase::self()));
    // The clock is shared by the tests of this process and they step it forwards, so it is raised
    // to 100 at need and not put back. Tests therefore rely on differences in time, not on its
    // value.
    if (JtGameClock::theGameClock().time() < Utils::Time(100)) JtGameClock::theGameClock().set(Utils::Time(100));
  }

  // Appends a class with equal start and end colours, so its colour stays still until a test sets
  // another end colour. The order of the calls is the order in which atoms pass through the uses.
  JtProtector<JtFxClassParticle> addUse(float life, const Vec4& colour) {
    JtProtector<JtFxClassParticle> particle(new JtFxClassParticle);
    particle->startColor(colour);
    particle->endColor(colour);
    sequence->add(JtFxClassUse(particle->JtStorableBase::self(), life));
    // Keeps a protector on the class for the whole test, since callers often drop the returned one
    // at once.
    classes.push_back(particle);
    return particle;
  }

  // Draws the instance's body; its first draw asks for the source and makes the renderable.
  void draw() {
    // The first render may leave a load marker in place of a body. The loader is then run and the
    // body rendered again, so that the caller finds a renderable after a single call. Later calls
    // find the body there and render once.
    instance->render(cache, false);
    if (jtIsLoadMarker(instance->cacheObject())) {
      runLoader();
      instance->render(cache, false);
    }
  }
  // Gives null while the instance has no real body. The pointer may still be a load marker after
  // the cast, so it is tested by jtHoldsObject before geom() is called through it.
  CacheFxSourceCuboid* renderable() const {
    CacheBody* body = static_cast<CacheBody*>(instance->cacheObject());
    return jtHoldsObject(body) ? static_cast<CacheFxSourceCuboid*>(body->geom()) : nullptr;
  }
  // Looks the buffer up afresh at each call, so it gives null before the first finished draw.
  ParticleBuffer* buffer() const { return renderable() ? renderable()->buffer(*instance) : nullptr; }
  // The recorded name of the buffer's dynamic model, from the call that made it.
  std::string modelName() const {
    // The whole call list is walked and the last match wins, so the newest particle model is the
    // one named. The model's name is the text after the last space of the recorded call.
    for (const std::string& call : Recorder::theRecorder().calls()) {
      if (call.find("createDynamicModel(8, 0x909)") != std::string::npos) name = call.substr(call.rfind(' ') + 1);
    }
    // The name is a mutable member, so a list without a match leaves the name found earlier.
    // Before any model was made it is empty.
    return name;
  }
  std::vector<ParticleVertex> records() const { return recordsOf(modelName()); }

  JtProtector<JtFxClassSequence> sequence;
  JtProtector<JtFxSourceCuboid> source;
  JtProtector<JtMover> mover;
  JtProtector<JtFxInstance> instance;
  std::vector<JtProtector<JtFxClassParticle>> classes;
  mutable std::string name;
};

// With no earlier step to measure from, the first draw takes the sequence's longest life, here 2
// s, as its step. Each atom is then moved by its own share of that step, as if it had been born
// within it.
TEST_F(FxRender, TheFirstDrawStepsByTheLongestLifeAndEachNewAtomByItsOwnPart) {
  addUse(2.0f, Vec4(1, 1, 1, 1));
  source->generationRate(10.0f);
  // With the override off the rate comes from the source, so 2 s at 10 per second gives 20 atoms
  // and leaves nothing in the accumulator.
  instance->overrideGenRate(false);
  draw();
  ParticleBuffer* particles = buffer();
  ASSERT_NE(particles, nullptr);
  EXPECT_EQ(particles->accumulator(), 0.0f) << "h = 2 s at 10 per second: 20 atoms emitted";
  EXPECT_GE(particles->atomCount(), 18u) << "only those whose own step reached their life end";
  EXPECT_LE(particles->atomCount(), 20u);
  const std::vector<ParticleVertex> written = records();
  ASSERT_EQ(written.size(), particles->atomCount());
  std::set<unsigned int> ages;
  for (uint32_t i = 0; i < particles->atomCount(); ++i) {
    const JtFxAtom atom = particles->atom(i);
    // Ageing moves ticks from life to age, so their sum stays at the 2 s the use gives: 2 * 512 =
    // 1024.
    EXPECT_EQ(atom.age() + atom.life(), 1024u);
    ages.insert(atom.age());
    // The mover stands at x = 10 and the source has no spread set, so what is left after the
    // subtraction is the way travelled. An age of 256 ticks gives 0.5, and the tolerance is half a
    // tick.
    const float seconds = written[i].x - 10.0f;
    EXPECT_NEAR(seconds, atom.age() / 512.0f, 1.0f / 1024.0f) << "moved for its own step at speed 1";
    EXPECT_EQ(written[i].y, 20.0f);
    EXPECT_EQ(written[i].x, atom.position().x);
    EXPECT_EQ(written[i].radius, 1.0f);
  }
  EXPECT_GT(ages.size(), particles->atomCount() / 2) << "the partial steps differ";
  const std::vector<std::string> draws = callsWith(0, ".render(");
  ASSERT_FALSE(draws.empty());
}

// Guards the path for a clock that has not moved: the records already in the model must be reused,
// as stepping or refilling would change them or add to them.
TEST_F(FxRender, ASecondDrawAtTheSameTimeRedrawsTheSameRecords) {
  addUse(2.0f, Vec4(1, 1, 1, 1));
  draw();
  const std::vector<unsigned char> first = Recorder::theRecorder().heldVertices(modelName());
  ASSERT_FALSE(first.empty());
  // The mark limits the later searches to calls recorded after the first draw, which has its own
  // render call.
  const size_t before = mark();
  const uint32_t count = buffer()->atomCount();
  draw();
  EXPECT_EQ(buffer()->atomCount(), count) << "no time passed: nothing emitted";
  EXPECT_EQ(Recorder::theRecorder().heldVertices(modelName()), first);
  EXPECT_TRUE(callsWith(before, modelName() + ".reset()").empty()) << "the model was not cleared";
  EXPECT_EQ(callsWith(before, modelName() + ".render(").size(), 1u) << "but drawn again";
}

// Follows atoms across a change of class and then to their end. The first use lasts 256 ticks and
// the second 512, which decides the lengths of the clock steps below.
TEST_F(FxRender, AtomsPassToTheNextUseAtAgeZeroAndDieAtTheLast) {
  addUse(0.5f, Vec4(1, 0, 0, 1));
  addUse(1.0f, Vec4(0, 0, 1, 1));
  instance->overrideGenRate(true);
  instance->generationRate(40.0f);
  draw();
  ParticleBuffer* particles = buffer();
  ASSERT_NE(particles, nullptr);
  std::vector<ParticleVertex> written = records();
  ASSERT_EQ(written.size(), particles->atomCount());
  unsigned int passed = 0;
  for (uint32_t i = 0; i < particles->atomCount(); ++i) {
    const JtFxAtom atom = particles->atom(i);
    if (atom.useIndex() == 0) {
      EXPECT_EQ(written[i].colour, Maths::Color4b(Vec4(1, 0, 0, 1)).value());
      continue;
    }
    ++passed;
    // An atom that passes starts its new use at age 0 in that same step; time left over from the
    // step is not carried into the new use.
    EXPECT_EQ(atom.age(), 0u);
    EXPECT_EQ(atom.life(), 512u) << "the second use's life";
    EXPECT_EQ(written[i].colour, Maths::Color4b(Vec4(0, 0, 1, 1)).value()) << "drawn with the second class";
    EXPECT_EQ(written[i].x, 10.0f) << "at its old position";
    EXPECT_EQ(atom.velocity().x, 1.0f) << "with its old velocity";
  }
  EXPECT_GT(passed, 0u) << "own steps of up to 1.5 s pass the first use's 0.5 s";

  // Emission is stopped so that the count can only fall from here and a drop shows deaths alone.
  instance->generationRate(0.0f);
  const uint32_t before = particles->atomCount();
  // 1.25 s is 640 ticks. That ends the 512 ticks of atoms already at the second use, and the at
  // most 256 of those at the first, which pass on and start again at age 0.
  advanceClock(1.25);
  draw();
  EXPECT_LT(particles->atomCount(), before) << "atoms at the last use whose life ended are gone";
  for (uint32_t i = 0; i < particles->atomCount(); ++i) EXPECT_EQ(particles->atom(i).useIndex(), 1u);
  // 1.5 s is 768 ticks, more than the 512 any atom left at the last use can have, so the buffer
  // must empty.
  advanceClock(1.5);
  draw();
  EXPECT_EQ(particles->atomCount(), 0u);
}

// Over the first step of 2 s this rate asks for 2e12 atoms, more than a 32 bit count can hold, so
// the number must be cut before it is used as a count.
TEST_F(FxRender, AHugeRateEmitsOnlyWhatTheBufferHoldsAndSaysSo) {
  // The capture must exist before the draw, as the message is logged during emission.
  LogCapture log;
  addUse(2.0f, Vec4(1, 1, 1, 1));
  instance->overrideGenRate(true);
  instance->generationRate(1e12f);
  draw();
  ASSERT_NE(buffer(), nullptr);
  EXPECT_LE(buffer()->atomCount(), ParticleBuffer::kMostAtoms);
  // The lower bound shows that the buffer was really filled and the emission not simply refused.
  EXPECT_GT(buffer()->atomCount(), ParticleBuffer::kMostAtoms - 1000) << "each atom's own step may end a few";
  EXPECT_TRUE(log.errorMentions("particle emission cut to the buffer's room"));
  EXPECT_EQ(records().size(), buffer()->atomCount());
}

// The frame the rule of the loops gives for an atom, by an independent reading of it.
int expectedFrame(const JtFxClass& c, const JtFxAtom& atom) {
  const int start = c.startFrame(), end = c.endFrame();
  // The order of the tests matters: a period of 0 gives the start frame even for the random type,
  // so the atom's random frame is not read then.
  if (start == end || atom.framePeriod() == 0) return start;
  if (c.frameInterpType() == JtFxClass::kRandom) return atom.randomFrame();
  // The span counts both ends and keeps the direction: frames 2 to 5 give 4, and frames 6 to 3
  // give -4.
  const int span = end - start + (end >= start ? 1 : -1);
  float f = static_cast<float>(atom.age()) / static_cast<float>(atom.framePeriod());
  // Keeps the part within the current loop, so an age of 700 with a period of 512 counts as 188 /
  // 512.
  f -= std::floor(f);
  // The triangle type folds the second half of the loop back onto the first: 0.75 becomes 0.25,
  // and no fraction above 0.5 is left.
  if (c.frameInterpType() == JtFxClass::kTriangle && f > 0.5f) f = 1.0f - f;
  const float position = f * static_cast<float>(span);
  // Rounding to 1/256 before the floor keeps a small float error from giving the frame before:
  // 2.999 * 256 is 767.744, which rounds to 768 and so gives 3, while 2.99 still gives 2.
  return start + static_cast<int>(std::floor(std::nearbyint(position * 256.0f) / 256.0f));
}

// Checks the written records against the atoms' own ages and periods, so the test holds for
// whatever ages the random partial steps give.
TEST_F(FxRender, FramesColoursAndCellCornersForEachLoopType) {
  JtProtector<JtFxClassParticle> particle = addUse(4.0f, Vec4(0, 0, 0, 1));
  particle->endColor(Vec4(1, 1, 0, 1));
  particle->columns(4);
  particle->rows(2);
  // The origin and extent pick the part of the texture that holds the cells. With 4 columns and 2
  // rows over 0.5 by 0.5, a cell is 0.125 wide and 0.25 high.
  particle->origin(Maths::Vec2<float>(0.5f, 0.25f));
  particle->extent(Maths::Vec2<float>(0.5f, 0.5f));
  particle->startFrame(1);
  particle->endFrame(6);
  particle->frameLoop(3.0f);
  particle->colorLoop(2.0f);
  instance->overrideGenRate(true);
  instance->generationRate(20.0f);
  // One class and one buffer serve all three passes. Atoms emitted under one type may still be
  // alive in the next, and must then be drawn by the type the class has at that time.
  for (JtFxClass::loopInterpType type : {JtFxClass::kSawtooth, JtFxClass::kTriangle, JtFxClass::kRandom}) {
    SCOPED_TRACE(type);
    particle->frameInterpType(type);
    particle->colorInterpType(type);
    // The clock must move before each draw, because a draw at an unchanged time keeps the records
    // written before.
    advanceClock(0.3);
    draw();
    ParticleBuffer* particles = buffer();
    ASSERT_NE(particles, nullptr);
    const std::vector<ParticleVertex> written = records();
    ASSERT_EQ(written.size(), particles->atomCount());
    for (uint32_t i = 0; i < particles->atomCount(); ++i) {
      const JtFxAtom atom = particles->atom(i);
      const int frame = expectedFrame(*particle, atom);
      // Frames count along a row first. Frame 6 is column 2 of row 1, so its corner is 0.5 + 2 *
      // 0.125 = 0.75 across and 0.25 + 0.25 = 0.5 down.
      EXPECT_FLOAT_EQ(written[i].ua, 0.5f + static_cast<float>(frame % 4) * 0.125f) << "frame " << frame;
      EXPECT_FLOAT_EQ(written[i].va, 0.25f + static_cast<float>(frame / 4) * 0.25f) << "frame " << frame;
      // The far corner stops 0.001 short of the next cell, so frame 6 ends at 0.874 across and
      // 0.749 down.
      EXPECT_FLOAT_EQ(written[i].ub, written[i].ua + 0.125f - 0.001f);
      EXPECT_FLOAT_EQ(written[i].vb, written[i].va + 0.25f - 0.001f);
      float f = 0.0f;
      // The colour runs on its own period, apart from the frame's, and a period of 0 keeps the
      // start colour. The random type is expected to loop like the sawtooth here, as only the
      // triangle folds.
      if (atom.colorPeriod() != 0) {
        f = static_cast<float>(atom.age()) / atom.colorPeriod();
        f -= std::floor(f);
        if (type == JtFxClass::kTriangle && f > 0.5f) f = 1.0f - f;
      }
      // Between black and (1, 1, 0) the fraction itself appears in red and green, so a fraction of
      // 0.25 gives (0.25, 0.25, 0, 1).
      EXPECT_EQ(written[i].colour, Maths::Color4b(Vec4(f, f, 0, 1)).value());
    }
  }
}

// Two loops in a life of 1024 ticks give a period of 512. At age 256 the fraction is 0.5, and over
// the span of 4 frames that is 2 frames past the start, so 2 + 2 = 4.
TEST_F(FxRender, TheExactFrameOfTheSawtoothExample) {
  JtProtector<JtFxClassParticle> particle = addUse(2.0f, Vec4(1, 1, 1, 1));
  particle->startFrame(2);
  particle->endFrame(5);
  particle->frameLoop(2.0f);
  particle->columns(4);
  particle->rows(2);
  instance->overrideGenRate(true);
  // The first draw at rate 0 uses up the long first step without an atom, so the next step is just
  // the quarter second given below.
  instance->generationRate(0.0f);
  draw();
  ParticleBuffer* particles = buffer();
  ASSERT_NE(particles, nullptr);
  instance->generationRate(4.0f);
  advanceClock(0.25);
  draw();
  ASSERT_EQ(particles->atomCount(), 1u) << "a quarter second at 4 per second";
  // Age the one atom to 256 ticks whatever its partial first step was.
  const unsigned int age = particles->atom(0).age();
  // The atom was born within a step of 0.25 s, or 128 ticks, so its age is below that and the
  // subtraction from 256 below cannot wrap.
  ASSERT_LT(age, 128u);
  instance->generationRate(0.0f);
  // A division by 512 is exact in binary, so the step gives whole ticks: an age of 100 needs 156 /
  // 512 = 0.3046875 s. The rate is 0 by then, so no second atom joins.
  advanceClock((256 - age) / 512.0);
  draw();
  ASSERT_EQ(particles->atomCount(), 1u);
  EXPECT_EQ(particles->atom(0).age(), 256u);
  EXPECT_EQ(particles->atom(0).framePeriod(), 512u);
  const std::vector<ParticleVertex> written = records();
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0].ua, 0.0f) << "frame 4 is the first cell of the second row";
  EXPECT_EQ(written[0].va, 0.5f);
}

// The two rates lie far apart, so the counts show which was used: the source's 50 would give 100
// atoms in the first step of 2 s and 50 in the second of 1 s.
TEST_F(FxRender, TheInstancesRateOverridesTheSources) {
  addUse(2.0f, Vec4(1, 1, 1, 1));
  source->generationRate(50.0f);
  instance->overrideGenRate(true);
  instance->generationRate(0.0f);
  draw();
  ASSERT_NE(buffer(), nullptr);
  EXPECT_EQ(buffer()->atomCount(), 0u);
  EXPECT_TRUE(Recorder::theRecorder().heldVertices(modelName()).empty()) << "nothing drawn";
  instance->generationRate(5.0f);
  advanceClock(1.0);
  draw();
  EXPECT_GE(buffer()->atomCount(), 4u);
  EXPECT_LE(buffer()->atomCount(), 5u);
}

// Two bodies on different movers share one source. They must share the renderable too, while each
// keeps its own atoms.
TEST_F(FxRender, BuffersArePerBodyAndGoWithTheBody) {
  addUse(2.0f, Vec4(1, 1, 1, 1));
  draw();
  CacheFxSourceCuboid* fx = renderable();
  ASSERT_NE(fx, nullptr);
  ASSERT_NE(fx->buffer(*instance), nullptr);
  JtProtector<JtMover> other = chain.moverIn(1);
  JtProtector<JtFxInstance> second(new JtFxInstance(other->self(), source->JtStorableBase::self()));
  // One render is enough here: the source was loaded for the first body, so the next line finds a
  // body at once and not a load marker.
  second->render(cache, false);
  ASSERT_TRUE(jtHoldsObject(second->cacheObject()));
  EXPECT_EQ(static_cast<CacheBody*>(second->cacheObject())->geom(), fx) << "one renderable per source";
  EXPECT_NE(fx->buffer(*second), nullptr);
  EXPECT_NE(fx->buffer(*second), fx->buffer(*instance));
  // Called directly to stand for the body's removal. The instance still refers to its body, which
  // makes it possible to ask for the buffer afterwards and to see that the other body's is
  // untouched.
  fx->bodyRemoved(static_cast<CacheBody*>(instance->cacheObject()));
  EXPECT_EQ(fx->buffer(*instance), nullptr);
  EXPECT_NE(fx->buffer(*second), nullptr);
}

TEST_F(FxRender, TheShaderIsRemadeWhenTheFirstClassesTextureChanges) {
  JtProtector<JtFxClassParticle> particle = addUse(2.0f, Vec4(1, 1, 1, 1));
  // Blending is set before the first draw, since that draw makes the shader whose stage is
  // examined below.
  particle->blend(true);
  draw();
  CacheFxSourceCuboid* fx = renderable();
  ASSERT_NE(fx, nullptr);
  CacheShader* first = fx->shader();
  ASSERT_NE(first, nullptr);
  Draw::ShaderStage stage;
  first->shader()->getStage(0, stage);
  EXPECT_NE(stage.states & (1u << 3), 0u) << "the texture's alpha modulated by the particle's";
  // A new time makes the draw do its full work, so the kept shader is not just the result of the
  // redraw path.
  advanceClock(0.1);
  draw();
  EXPECT_EQ(fx->shader(), first) << "the same texture keeps the shader";
  JtProtector<JtTexture> texture(new JtTexture(1u));
  particle->texture(texture->JtStorableBase::self());
  advanceClock(0.1);
  draw();
  EXPECT_NE(fx->shader(), first);
  // Without force and with the texture unchanged, this call settles which shader is current before
  // the forced call is compared with it.
  fx->refreshShader(false);
  CacheShader* second = fx->shader();
  fx->refreshShader(true);
  EXPECT_NE(fx->shader(), second) << "forced";
}

// The draw stack ------------------------------------------------------------------------------------------

class FxStackTest : public RenderCacheFixture {
 protected:
  // Prepares what a stack needs without going through the cache: two uses of 1 s each, a source
  // for the atoms and a dynamic model to draw into.
  FxStackTest() {
    particle = JtProtector<JtFxClassParticle>(new JtFxClassParticle);
    second = JtProtector<JtFxClassParticle>(new JtFxClassParticle);
    sequence = JtProtector<JtFxClassSequence>(new JtFxClassSequence);
    sequence->add(JtFxClassUse(particle->JtStorableBase::self(), 1.0f));
    sequence->add(JtFxClassUse(second->JtStorableBase::self(), 1.0f));
    source = JtProtector<JtFxSourceCuboid>(new JtFxSourceCuboid(sequence->JtStorableBase::self()));
    model = renderer->createDynamicModel(Draw::kParticles, Draw::DynamicModel::kParticleFormat);
    // The name is cut from the last recorded call, so this must follow createDynamicModel with no
    // other recorded call between them.
    modelName = Recorder::theRecorder().calls().back();
    modelName = modelName.substr(modelName.rfind(' ') + 1);
    world_.setIdentity();
  }

  JtProtector<JtFxClassParticle> particle, second;
  JtProtector<JtFxClassSequence> sequence;
  JtProtector<JtFxSourceCuboid> source;
  Utils::Ref<Draw::DynamicModel> model;
  std::string modelName;
  Maths::Matrix4f world_;
};

// A use of 1 s still sets a life of 512 ticks, but the stack takes off 128 per second, so each use
// lasts 4 s of stack time. Steps of 1, 0 and 3 s end the first use exactly, and 5 s is more than
// the second has.
TEST_F(FxStackTest, StepsByItsOwnTicksUnderItsOwnGravity) {
  JtFxStack stack(Vec3(0, -10, 0), sequence->JtStorableBase::self(), JtOIDRef<JtMover>());
  EXPECT_EQ(stack.atomSize(), 52u);
  stack.addFx(3, world_, Vec3(0, 0, 0), *source);
  ASSERT_EQ(stack.fxCount(), 3u);
  stack.render(model.get(), 1.0f);
  for (unsigned int i = 0; i < 3; ++i) {
    EXPECT_EQ(stack.atom(i).age(), 128u) << "a second is 128 ticks on the stack";
    EXPECT_EQ(stack.atom(i).life(), 384u);
    EXPECT_EQ(stack.atom(i).velocity().y, -10.0f);
  }
  EXPECT_EQ(recordsOf(modelName).size(), 3u);
  // A step of 0 leaves age and velocity alone but still writes the 3 atoms, which makes 6 records
  // with those of the step before.
  stack.render(model.get(), 0.0f);
  EXPECT_EQ(recordsOf(modelName).size(), 6u) << "the model is not cleared; a step of 0 draws every atom";
  EXPECT_EQ(stack.atom(0).age(), 128u);
  stack.render(model.get(), 3.0f);
  EXPECT_EQ(stack.fxCount(), 3u) << "passing to the next use keeps the atoms";
  EXPECT_EQ(recordsOf(modelName).size(), 6u) << "but does not draw them";
  EXPECT_EQ(stack.atom(0).useIndex(), 1u);
  stack.render(model.get(), 5.0f);
  EXPECT_EQ(stack.fxCount(), 0u) << "the last use ended";
}

// The same atom is stepped with and without a mover, so a difference in its velocity can only come
// from the spring.
TEST_F(FxStackTest, TheSpringPullsOnlyWithAMover) {
  particle->springStiffness(2.0f);
  // No spread in place means the atom starts exactly at x = 4, away from the mover, so the spring
  // has a length to act on.
  source->locationRange(Vec3(0, 0, 0));
  Maths::Matrix4f placed = world_;
  placed[3] = Maths::Vec4<float>(4, 0, 0, 1);
  // Row 3 is written by hand, so the flag that tells of a translation is set by hand as well.
  placed.setflags(Maths::kTranslated);
  JtFxStack loose(Vec3(0, 0, 0), sequence->JtStorableBase::self(), JtOIDRef<JtMover>());
  loose.addFx(1, placed, Vec3(0, 0, 0), *source);
  loose.render(model.get(), 0.5f);
  EXPECT_EQ(loose.atom(0).velocity().x, 0.0f);
  JtProtector<JtMover> anchor = chain.moverIn(0);
  JtFxStack tied(Vec3(0, 0, 0), sequence->JtStorableBase::self(), anchor->self());
  EXPECT_TRUE(tied.mover() == anchor->self());
  tied.addFx(1, placed, Vec3(0, 0, 0), *source);
  tied.render(model.get(), 0.5f);
  EXPECT_LT(tied.atom(0).velocity().x, 0.0f) << "pulled back towards the mover at the origin";
}

// The classes used here have atoms of 52 bytes, so the request must be turned down before an atom
// is added, and the log must say why.
TEST_F(FxStackTest, PolyStripsOnAClassOfPlainAtomsAreRefused) {
  LogCapture log;
  JtFxStack stack(Vec3(0, 0, 0), sequence->JtStorableBase::self(), JtOIDRef<JtMover>());
  // The strip takes two points for each velocity: 4 points and 2 velocities for a count of 2.
  const Vec3 points[4] = {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(1, 1, 0)};
  const Vec3 velocities[2] = {Vec3(0, 0, 0), Vec3(0, 1, 0)};
  stack.addPolyStrip(2, world_, points, velocities);
  EXPECT_EQ(stack.fxCount(), 0u);
  EXPECT_TRUE(log.errorMentions("poly strips need atoms of 64 bytes"));
}

}  // namespace
