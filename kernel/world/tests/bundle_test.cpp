// Animation bundles through the world: a bundle binds its movers to one playback at their track offsets, the
// world's update advances the playback, and the movers then take its position, normalised orientation and
// scale, ending on the animation's last pose; the world drops the playback at the update after it goes idle.
#include <gtest/gtest.h>

#include <cmath>

#include "jkworld/mover.h"
#include "jkworld/playback.h"
#include "jkworld/world.h"
#include "store_test_support.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

using StoreTest::LogCapture;
using Vec4 = Maths::Vec4<float>;

// Three tracks from `offset` on, from time 0 to 2: a position ramp, a turn about z through quaternions of
// length 2, and a growing scale.
void addMoverTracks(JtAnimation& animation, unsigned int offset, float reach) {
  // Halfway between the two keys, at time 1, a reach of 4 gives (2, 4, 0) and a reach of -2 gives
  // (-1, -2, 0).
  animation.addKey(offset, JtTrackData::kLinear, 0.0f, Vec4(0, 0, 0, 1));
  animation.addKey(offset, JtTrackData::kLinear, 2.0f, Vec4(reach, 2 * reach, 0, 1));
  // The midpoint of these two keys is (0, 0, 1, 1), whose length is not 1. Only a mover that
  // normalises what it reads ends up with (0, 0, √½, √½), so the length of 2 makes a missing
  // normalisation show.
  animation.addKey(offset + 1, JtTrackData::kLinear, 0.0f, Vec4(0, 0, 0, 2));
  animation.addKey(offset + 1, JtTrackData::kLinear, 2.0f, Vec4(0, 0, 2, 0));
  animation.setQuaternionTrack(offset + 1, true);
  animation.addKey(offset + 2, JtTrackData::kLinear, 0.0f, Vec4(1, 1, 1, 1));
  animation.addKey(offset + 2, JtTrackData::kLinear, 2.0f, Vec4(3, 3, 3, 1));
}

// Orientation is compared within 1e-6 because normalising rounds, while position and scale have to
// match to a few units in the last place. The text in `where` tells the calls apart when one
// fails.
void expectTransform(const JtMover& mover, const Maths::Vec3<float>& position, const Maths::Quat4f& orientation,
                     float scale, const char* where) {
  EXPECT_FLOAT_EQ(mover.position().x, position.x) << where;
  EXPECT_FLOAT_EQ(mover.position().y, position.y) << where;
  EXPECT_FLOAT_EQ(mover.position().z, position.z) << where;
  EXPECT_NEAR(mover.orientation().x, orientation.x, 1e-6f) << where;
  EXPECT_NEAR(mover.orientation().y, orientation.y, 1e-6f) << where;
  EXPECT_NEAR(mover.orientation().z, orientation.z, 1e-6f) << where;
  EXPECT_NEAR(mover.orientation().w, orientation.w, 1e-6f) << where;
  EXPECT_FLOAT_EQ(mover.scaleVec().x, scale) << where;
  EXPECT_FLOAT_EQ(mover.scaleVec().z, scale) << where;
}

TEST(AnimationBundle, BindsItsMoversAtTheirOffsetsAndTheyFollowThePlaybackThroughTheWorld) {
  // Capturing starts before anything is built, so the check for an empty error list near the end
  // covers the whole test.
  LogCapture log;
  JtWorld* world = JtWorld::theWorld();
  JtProtector<JtAnimation> animation(new JtAnimation);
  animation->open();
  addMoverTracks(*animation, 0, 4.0f);
  addMoverTracks(*animation, 3, -2.0f);
  animation->close();
  JtProtector<JtMover> first(new JtMover);
  JtProtector<JtMover> second(new JtMover);
  JtProtector<JtMover> late(new JtMover);
  late->position(JtOIDRef<JtMover>(), Maths::Vec3<float>(5.0f, 6.0f, 7.0f));
  JtProtector<JtPlayback> playback(new JtPlayback);
  JtProtector<JtAnimationBundle> bundle(new JtAnimationBundle);
  EXPECT_EQ(bundle->addEntry(first->self(), 0), 0u);
  EXPECT_EQ(bundle->addEntry(second->self(), 3), 1u);
  EXPECT_EQ(playback->trackCount(), 0u) << "nothing is bound before the bundle has a playback";
  ASSERT_EQ(bundle->setPlayback(playback->self()), 0u);
  EXPECT_TRUE(bundle->playback() == playback->self());
  EXPECT_TRUE(bundle->playback(1) == playback->self());
  // An entry added after the playback was set is bound at once. Three movers with three tracks
  // each make the 9 tracks expected next.
  EXPECT_EQ(bundle->addEntry(late->self(), 6), 2u);
  EXPECT_EQ(playback->trackCount(), 9u);
  EXPECT_EQ(playback->track(6)->value.x, 5.0f) << "seeded from the mover";

  // The animation has keys on tracks 0 to 5 only, so tracks 6 to 8 of the third mover keep their
  // seeded values.
  ASSERT_EQ(playback->playAnimation(JtPlayback::kPlayNow, animation->self(), 1.0f, 0.0f, 0.0f, 2.0f), 0u);
  world->update(1.0f);
  for (JtMover* mover : {&*first, &*second, &*late}) mover->updatePlayback();
  const float half = std::sqrt(0.5f);
  expectTransform(*first, Maths::Vec3<float>(2.0f, 4.0f, 0.0f), Maths::Quat4f(0, 0, half, half), 2.0f, "first");
  expectTransform(*second, Maths::Vec3<float>(-1.0f, -2.0f, 0.0f), Maths::Quat4f(0, 0, half, half), 2.0f,
                  "second");
  expectTransform(*late, Maths::Vec3<float>(5.0f, 6.0f, 7.0f), Maths::Quat4f(0, 0, 0, 1), 1.0f,
                  "a mover without tracks in the animation keeps its transform");

  // The time reaches 1.0 + 1.5 = 2.5, past the last keys at 2, so the values stay at those keys
  // and (0, 0, 2, 0) normalises to (0, 0, 1, 0).
  world->update(1.5f);
  EXPECT_FALSE(playback->playing());
  for (JtMover* mover : {&*first, &*second}) mover->updatePlayback();
  expectTransform(*first, Maths::Vec3<float>(4.0f, 8.0f, 0.0f), Maths::Quat4f(0, 0, 1, 0), 3.0f, "last pose");
  expectTransform(*second, Maths::Vec3<float>(-2.0f, -4.0f, 0.0f), Maths::Quat4f(0, 0, 1, 0), 3.0f, "last pose");
  // The world is a shared singleton, so this count also relies on no other playback being active
  // in it.
  EXPECT_EQ(world->playbacks().count(), 1u);
  world->update(0.1f);
  EXPECT_EQ(world->playbacks().count(), 0u);

  JtProtector<JtPlayback> other(new JtPlayback);
  // Only entry 1 moves to the other playback. The counts that follow are of bound tracks and not
  // of the highest offset: entries 0 and 2 leave 6 tracks here although their offsets reach up to
  // 8.
  EXPECT_EQ(bundle->setPlayback(1, other->self()), 0u);
  EXPECT_TRUE(bundle->playback(1) == other->self());
  EXPECT_TRUE(bundle->playback() == playback->self()) << "the bundle keeps its own playback";
  EXPECT_EQ(playback->trackCount(), 6u);
  EXPECT_EQ(other->trackCount(), 3u);
  // The streamed text is evaluated only when the expectation fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(log.errors->lines.empty()) << log.errors->lines.front();
  JtOIDRef<JtMover> mover;
  unsigned int offset = 0;
  EXPECT_EQ(bundle->getEntry(2, mover, offset), 0u);
  EXPECT_TRUE(mover == late->self());
  EXPECT_EQ(offset, 6u);
  // Locals are destroyed in reverse order, so the protectors of the playbacks go before those of
  // the movers. A null playback unbinds each mover first.
  for (JtMover* bound : {&*first, &*second, &*late}) bound->setPlayback(JtOIDRef<JtPlayback>(), 0);
}

}  // namespace
