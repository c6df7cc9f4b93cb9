// The explosion itself: the rate curve by one table, the stored form, and its runs against the engine
// stepped by the run time's fixed ticks: a run without repeat ending by itself, an explosion without group
// or source staying idle, and an explosion destroyed, or whose group is deleted, while it runs.
#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>

#include <cmath>
#include <limits>

#include "explosion/explosion.h"
#include "jserver/application.h"
#include "jserver/concept.h"
#include "jserver/fx_source.h"
#include "jserver/object_iterator.h"
#include "scene_tree_support.h"

namespace JDataTest {
namespace {

using JEditor::Explosion;
using JEditor::PropertyBag;

// One row of the rate table. window, peak, repeat and repeatTime go into the setters of a fresh
// explosion, elapsed is the argument of rate(), and rate is the result expected; what only labels
// a failure.
struct RateCase {
  const char* what;
  Explosion::WaveformType type;
  float window;
  float peak;
  bool repeat;
  float repeatTime;
  float elapsed;
  float rate;
};

// A comparison with NaN is false, so a guard that only rejects values at or below a limit lets NaN
// through. The NaN rows keep rate() returning 0 instead of passing NaN on.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// With repeat, the period is window plus repeatTime. Window 2 and pause 3 give a period of 5:
// elapsed 6 lies 1 into the second window, so a rising sawtooth of peak 100 gives 50, while
// elapsed 8 lies 3 into the period, in the pause, and gives 0. Without repeat a square keeps its
// peak even past the window, because ending the run is not the job of rate(). A window of 0.5 with
// a repeat time of -0.5 makes the period 0 and must give 0.
const RateCase kRates[] = {
    {"square at the start", Explosion::Square, 0.2f, 500.0f, false, 1.0f, 0.0f, 500.0f},
    {"square past the window without repeat", Explosion::Square, 0.2f, 500.0f, false, 1.0f, 0.5f, 500.0f},
    {"triangle rising", Explosion::Triangle, 2.0f, 100.0f, false, 1.0f, 0.5f, 50.0f},
    {"triangle top", Explosion::Triangle, 2.0f, 100.0f, false, 1.0f, 1.0f, 100.0f},
    {"triangle falling", Explosion::Triangle, 2.0f, 100.0f, false, 1.0f, 1.5f, 50.0f},
    {"rising sawtooth", Explosion::IncreaseSawtooth, 2.0f, 100.0f, false, 1.0f, 0.5f, 25.0f},
    {"falling sawtooth", Explosion::DecreaseSawtooth, 2.0f, 100.0f, false, 1.0f, 0.5f, 75.0f},
    {"no waveform", Explosion::Unknown, 2.0f, 100.0f, false, 1.0f, 0.5f, 0.0f},
    {"first window", Explosion::IncreaseSawtooth, 2.0f, 100.0f, true, 3.0f, 1.0f, 50.0f},
    {"first pause", Explosion::Square, 2.0f, 100.0f, true, 3.0f, 2.5f, 0.0f},
    {"end of the first pause", Explosion::Square, 2.0f, 100.0f, true, 3.0f, 4.9f, 0.0f},
    {"second window", Explosion::IncreaseSawtooth, 2.0f, 100.0f, true, 3.0f, 6.0f, 50.0f},
    {"second pause", Explosion::Square, 2.0f, 100.0f, true, 3.0f, 8.0f, 0.0f},
    {"third window", Explosion::Square, 2.0f, 100.0f, true, 3.0f, 11.0f, 100.0f},
    {"zero period", Explosion::Square, 0.5f, 100.0f, true, -0.5f, 0.1f, 0.0f},
    {"emit time within 0.001", Explosion::Square, 0.001f, 100.0f, false, 1.0f, 0.0f, 0.0f},
    {"negative emit time within 0.001", Explosion::Square, -0.0005f, 100.0f, true, 1.0f, 0.0f, 0.0f},
    {"emit time just past 0.001", Explosion::Square, 0.0011f, 100.0f, false, 1.0f, 0.0f, 100.0f},
    {"negative peak", Explosion::Square, 0.2f, -500.0f, false, 1.0f, 0.1f, 0.0f},
    {"negative emit time", Explosion::IncreaseSawtooth, -2.0f, 100.0f, false, 1.0f, 0.5f, 0.0f},
    {"NaN emit time", Explosion::Square, kNaN, 100.0f, false, 1.0f, 0.1f, 0.0f},
    {"NaN peak", Explosion::Triangle, 2.0f, kNaN, false, 1.0f, 0.5f, 0.0f},
    {"NaN repeat time", Explosion::Square, 2.0f, 100.0f, true, kNaN, 0.5f, 0.0f},
};

// Needs no engine or database: rate() depends only on the values set and the elapsed time. Each
// row gets its own explosion, so no value carries over from the row before.
TEST(ExplosionRate, FollowsTheWaveformOverItsWindows) {
  for (const RateCase& entry : kRates) {
    Explosion explosion;
    explosion.setWaveformType(entry.type);
    explosion.setEmitTime(entry.window);
    explosion.setPeakRate(entry.peak);
    explosion.setRepeat(entry.repeat);
    explosion.setRepeatTime(entry.repeatTime);
    const float rate = explosion.rate(entry.elapsed);
    EXPECT_FALSE(std::isnan(rate)) << entry.what;
    EXPECT_NEAR(rate, entry.rate, 0.01f) << entry.what;
  }
}

// These defaults also show in the dialog of a new explosion. The waveform starts as Square here,
// whereas an explosion read from a bag without a waveform key gets Unknown.
TEST(ExplosionValues, NewOnesHaveTheDefaultsAndTheUnnamedNameIsEmpty) {
  Explosion explosion;
  EXPECT_TRUE(explosion.name().isEmpty());
  EXPECT_FALSE(explosion.group().valid());
  EXPECT_FALSE(explosion.fxSource().valid());
  EXPECT_EQ(explosion.waveformType(), Explosion::Square);
  EXPECT_FLOAT_EQ(explosion.emitTime(), 0.2f);
  EXPECT_FLOAT_EQ(explosion.peakRate(), 500.0f);
  EXPECT_TRUE(explosion.repeat());
  EXPECT_FLOAT_EQ(explosion.repeatTime(), 1.0f);

  QSignalSpy changed(&explosion, &Explosion::changed);
  // The text "<unnamed>" stands for the empty name. The explosion has no name yet, so setting it
  // changes nothing and emits nothing; after "boom" the same text clears the name and counts as
  // the second change.
  explosion.setName(QStringLiteral("<unnamed>"));
  EXPECT_EQ(changed.count(), 0);
  explosion.setName(QStringLiteral("boom"));
  explosion.setName(QStringLiteral("<unnamed>"));
  EXPECT_TRUE(explosion.name().isEmpty());
  EXPECT_EQ(changed.count(), 2);
  // Stopping an idle explosion must not report a change.
  explosion.stop();
  EXPECT_EQ(changed.count(), 2);
}

// Runs single explosions against the engine without the project's handler. SetUp leaves the sample
// database open with a cuboid source "sparks" in it, which the stored form later finds by name.
class Explosions : public SceneTree {
 protected:
  void SetUp() override {
    SceneTree::SetUp();
    database_ = openSample();
    ASSERT_TRUE(database_.valid());
    sparks_ = J::FxSourceCuboid::create("sparks", database_);
    ASSERT_TRUE(sparks_.valid());
  }
  // The application is shut down before the base fixture takes the rest apart. This also runs
  // after tests that never call startFixedStepRunTime.
  void TearDown() override {
    J::Application::app().shutdown();
    SceneTree::TearDown();
  }
  // The effect instances of the open databases.
  static unsigned int fxInstances() {
    unsigned int count = 0;
    // Walks the instances by class and not through an explosion, so an instance left behind by an
    // explosion already destroyed is counted too.
    for (J::ObjectIterator at = J::ObjectIterator::create(J::FxInstance::classType()); at.valid(); at.next()) {
      ++count;
    }
    return count;
  }
  // Gives an explosion with both things start() needs, a group and a source. The returned
  // reference is its only owner, so setting it to null destroys the explosion.
  Utils::Ref<Explosion> onPlinth() {
    Utils::Ref<Explosion> made(new Explosion);
    made->setGroup(group("plinth"));
    made->setFxSource(sparks_);
    return made;
  }

  J::Database database_;
  J::FxSourceCuboid sparks_;
};

// Every value written differs from its default, so a key that was not read back would show as the
// default.
TEST_F(Explosions, TheStoredFormReadsBackAndKeepsNamesNotFound) {
  const Utils::Ref<Explosion> written = onPlinth();
  written->setName(QStringLiteral("bang"));
  written->setWaveformType(Explosion::DecreaseSawtooth);
  written->setEmitTime(1.5f);
  written->setPeakRate(42.0f);
  written->setRepeat(false);
  written->setRepeatTime(7.0f);
  const Utils::Ref<PropertyBag> bag = written->write();
  QString concept;
  ASSERT_TRUE(bag->getString("FxSourceConcept", concept));
  // The source is stored as its type and its name joined by "$", as in "FxSourceCuboid$gone"
  // below.
  EXPECT_TRUE(concept.endsWith(QStringLiteral("$sparks"))) << concept.toStdString();

  const Explosion read(bag);
  EXPECT_EQ(read.name(), "bang");
  EXPECT_EQ(read.group(), group("plinth"));
  EXPECT_EQ(read.fxSource(), sparks_);
  EXPECT_EQ(read.waveformType(), Explosion::DecreaseSawtooth);
  EXPECT_FLOAT_EQ(read.emitTime(), 1.5f);
  EXPECT_FLOAT_EQ(read.peakRate(), 42.0f);
  EXPECT_FALSE(read.repeat());
  EXPECT_FLOAT_EQ(read.repeatTime(), 7.0f);

  // Type texts are matched exactly, so the lower-case "square" is not accepted. A text that is not
  // recognised becomes Unknown, whose rate is 0, and does not fall back to the Square of a new
  // explosion.
  for (const char* type : {"Unknown", "square", ""}) {
    bag->setString("WaveformType", type);
    EXPECT_EQ(Explosion(bag).waveformType(), Explosion::Unknown) << type;
  }
  const Utils::Ref<PropertyBag> untyped = PropertyBag::create();
  untyped->setString("Name", "bang");
  EXPECT_EQ(Explosion(untyped).waveformType(), Explosion::Unknown) << "no key";

  // Names that resolve to nothing leave the group and the source invalid, but the explosion keeps
  // the texts and writes them again. Without that, reading and saving a project while its group is
  // missing would lose the binding.
  bag->setString("Group", "gone");
  bag->setString("FxSourceConcept", "FxSourceCuboid$gone");
  const Explosion unresolved(bag);
  EXPECT_FALSE(unresolved.group().valid());
  EXPECT_FALSE(unresolved.fxSource().valid());
  const Utils::Ref<PropertyBag> again = unresolved.write();
  QString groupName;
  EXPECT_TRUE(again->getString("Group", groupName));
  EXPECT_EQ(groupName, "gone");
  EXPECT_TRUE(again->getString("FxSourceConcept", concept));
  EXPECT_EQ(concept, "FxSourceCuboid$gone");
}

// Follows one run from start() to its end. The tick counts depend on the fixed step and the emit
// time together, so a change to either moves the tick on which the run stops.
TEST_F(Explosions, ARunWithoutRepeatEmitsOverItsWindowAndStopsOnTheFirstTickPast) {
  ASSERT_TRUE(startFixedStepRunTime());
  const Utils::Ref<Explosion> bang = onPlinth();
  bang->setRepeat(false);
  bang->setEmitTime(1.0f);
  QSignalSpy stopped(bang.get(), &Explosion::stopped);
  bang->start();
  ASSERT_TRUE(bang->running());
  const J::FxInstance instance = bang->instance();
  ASSERT_TRUE(instance.valid());
  EXPECT_FALSE(instance.isPersistent()) << "made to be seen only";
  EXPECT_TRUE(instance.overrideGenRate());
  // start() makes the instance with its own rate switched on but at 0; the first tick is what sets
  // it to the waveform's rate.
  EXPECT_FLOAT_EQ(instance.generationRate(), 0.0f);
  // Four ticks lie within the emit time of 1.0, and the square holds its peak of 500 on each. The
  // fifth is the first past the window and ends the run.
  for (int tick = 1; tick <= 4; ++tick) {
    J::Application::app().tick();
    ASSERT_TRUE(bang->running()) << "tick " << tick;
    EXPECT_FLOAT_EQ(instance.generationRate(), 500.0f) << "tick " << tick;
  }
  J::Application::app().tick();
  EXPECT_FALSE(bang->running());
  EXPECT_EQ(stopped.count(), 1);
  // The handle was copied while the run was on, so it turning invalid shows that the instance
  // itself was destroyed and not merely dropped by the explosion.
  EXPECT_FALSE(instance.valid());
  EXPECT_EQ(fxInstances(), 0u);
  // A further tick must not reach the ended run, or stopped would be emitted a second time.
  J::Application::app().tick();
  EXPECT_EQ(stopped.count(), 1);
}

// start() needs both a group and a source. With either one missing it returns without running and
// without making an instance.
TEST_F(Explosions, WithoutGroupOrSourceItStaysIdle) {
  ASSERT_TRUE(startFixedStepRunTime());
  Utils::Ref<Explosion> noSource(new Explosion);
  noSource->setGroup(group("plinth"));
  Utils::Ref<Explosion> noGroup(new Explosion);
  noGroup->setFxSource(sparks_);
  for (Explosion* explosion : {noSource.get(), noGroup.get()}) {
    explosion->start();
    EXPECT_FALSE(explosion->running());
    EXPECT_FALSE(explosion->instance().valid());
  }
  EXPECT_EQ(fxInstances(), 0u);
  // Released idle explosions would be called freed by a tick were they still listening.
  noSource = nullptr;
  noGroup = nullptr;
  J::Application::app().tick();
}

TEST_F(Explosions, DestroyedOrLosingItsGroupWhileRunningLeavesNothingBehind) {
  ASSERT_TRUE(startFixedStepRunTime());
  Utils::Ref<Explosion> bang = onPlinth();
  bang->start();
  J::Application::app().tick();
  const J::FxInstance made = bang->instance();
  ASSERT_TRUE(made.valid());
  // Drops the last reference in the middle of a run. The destructor has to destroy the instance
  // and stop listening to ticks, which the tick after it would reveal.
  bang = nullptr;
  EXPECT_FALSE(made.valid());
  J::Application::app().tick();

  const Utils::Ref<Explosion> orphan = onPlinth();
  orphan->start();
  ASSERT_TRUE(orphan->running());
  // Keeps a handle of its own, so the instance can still be checked after stop().
  const J::FxInstance placed = orphan->instance();
  J::Group plinth = group("plinth");
  plinth.destroy();
  // The tick runs while the explosion's group no longer exists. The stop() after it has to work
  // whether or not that tick already ended the run.
  J::Application::app().tick();
  orphan->stop();
  EXPECT_FALSE(orphan->running());
  EXPECT_FALSE(placed.valid());
  EXPECT_EQ(fxInstances(), 0u);
  J::Application::app().tick();
}

}  // namespace
}  // namespace JDataTest
