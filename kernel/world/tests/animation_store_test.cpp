// Animations, playbacks and bundles stored in a volume and read back by a fresh process: every stored field
// comes back, the counts of an animation are 0 and a playback that was playing is idle.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <string>
#include <vector>

#include "jkit_testing/child_process.h"
#include "jkstore/oid_info.h"
#include "jkstore/store_state.h"
#include "jkworld/mover.h"
#include "jkworld/playback.h"
#include "jkworld/world.h"
#include "store_files_support.h"
#include "store_test_support.h"
#include "stored_world_support.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

using StoreTest::LogCapture;
using Vec4 = Maths::Vec4<float>;

// These variables carry the volume's path from a parent test to its child; without them the child
// tests skip themselves.
const char* const kVolumeVariable = "JKWORLD_TEST_ANIMATION_VOLUME";
const char* const kBindingVariable = "JKWORLD_TEST_BINDING_VOLUME";

// A position ramp from (0, 0, 0) at time 0 to (3, 6, 9) at time 2 on track 0.
void fillRamp(JtAnimation& animation) {
  animation.open();
  animation.addKey(0, JtTrackData::kLinear, 0.0f, Vec4(0, 0, 0, 1));
  animation.addKey(0, JtTrackData::kLinear, 2.0f, Vec4(3, 6, 9, 1));
  animation.close();
}

// Plays the ramp on the playback for one second through the world and gives where the mover stands then.
Maths::Vec3<float> playOneSecond(JtPlayback& playback, const JtOIDRef<JtAnimation>& ramp, JtMover& mover) {
  EXPECT_EQ(playback.playAnimation(JtPlayback::kPlayNow, ramp, 1.0f, 0.0f, 0.0f, 2.0f), 0u);
  // The world's update has to come before updatePlayback, which brings the mover to the time the
  // playback has reached.
  JtWorld::theWorld()->update(1.0f);
  mover.updatePlayback();
  return mover.position();
}

// The stored animation: keys of several kinds and equal times, an empty track, a quaternion track, segments.
void fill(JtAnimation& animation) {
  animation.open();
  // Two keys share the time 0.5 and the one added after them lies earlier, at -1, so both the
  // order of the keys and equal times are put to the test.
  animation.addKey(0, static_cast<JtTrackData::KeyType>(4), 0.5f, Vec4(1, 2, 3, 1));
  animation.addKey(0, JtTrackData::kLinear, 0.5f, Vec4(4, 5, 6, 1));
  animation.addKey(0, JtTrackData::kLinear, -1.0f, Vec4(-1, -2, -3, 1));
  // The value has unit length (0.36 + 0.64 = 1), as a rotation needs. No key goes to track 1,
  // which leaves an empty track between two filled ones.
  animation.addKey(2, JtTrackData::kLinear, 3.0f, Vec4(0, 0, 0.6f, 0.8f));
  animation.addKey(2, JtTrackData::kNone, 1.0f, Vec4(0, 0, 0, 1));
  animation.setQuaternionTrack(2, true);
  animation.addSegment("open", 0.0f, 1.0f);
  animation.addSegment("", 1.0f, 3.0f);
  // A second segment named "open", this one ending before it starts: the store has to keep
  // segments by position and leave their times alone.
  animation.addSegment("open", 2.0f, -2.0f);
}

void expectSameAnimation(const JtAnimation& read, const JtAnimation& expected) {
  // The asserts on counts leave this function before an index could run past the end of the read
  // animation; the calling test goes on.
  ASSERT_EQ(read.trackCount(), expected.trackCount());
  for (unsigned int track = 0; track < expected.trackCount(); ++track) {
    EXPECT_EQ(read.quaternionTrack(track), expected.quaternionTrack(track)) << track;
    ASSERT_EQ(read.trackSize(track), expected.trackSize(track)) << track;
    // An empty track has no keys to compare, and its track data is not touched.
    if (expected.trackSize(track) == 0) continue;
    EXPECT_EQ(read.trackData(track)->temporary(), expected.trackData(track)->temporary());
    for (unsigned int key = 0; key < expected.trackSize(track); ++key) {
      EXPECT_TRUE(read.trackData(track)->keys()[key] == expected.trackData(track)->keys()[key]) << track << key;
    }
  }
  ASSERT_EQ(read.segmentCount(), expected.segmentCount());
  for (unsigned int i = 0; i < expected.segmentCount(); ++i) {
    String readName;
    String expectedName;
    float readStart = 0.0f;
    float readEnd = 0.0f;
    float expectedStart = 0.0f;
    float expectedEnd = 0.0f;
    ASSERT_EQ(read.getSegment(i, readName, readStart, readEnd), 0u);
    ASSERT_EQ(expected.getSegment(i, expectedName, expectedStart, expectedEnd), 0u);
    EXPECT_TRUE(readName == expectedName) << i;
    EXPECT_EQ(readStart, expectedStart) << i;
    EXPECT_EQ(readEnd, expectedEnd) << i;
  }
  // Checked against 0 and not against the expected animation, because these counts describe use
  // within a process and are not restored.
  EXPECT_EQ(read.openCount(), 0u);
  EXPECT_EQ(read.playingCount(), 0u);
}

TEST(AnimationStore, AnimationsPlaybacksAndBundlesComeBackInAFreshProcess) {
  LogCapture log;
  StoreTest::TempFolder folder;
  const std::string path = folder.file("animations.j");
  {
    JtStoreState& state = JtStoreState::theStoreState();
    JtVolume* volume = attach(path, 4, JtVolume::kCreatable);
    ASSERT_NE(volume, nullptr);
    JtProtector<JtAnimation> open(new JtAnimation);
    fill(*open);
    JtProtector<JtAnimation> started(new JtAnimation);
    // Started twice and never stopped, so the animation is in use when it is stored and the child
    // can tell that the count was not carried over.
    started->start();
    started->start();
    JtProtector<JtPlayback> playback(new JtPlayback);
    ASSERT_EQ(playback->setSpeed(2.5f), 0u);
    playback->registerTrack(0);
    playback->playAnimation(JtPlayback::kPlayNow, open->self(), 1.0f, 0.0f, 0.0f, 3.0f);
    // Half a second in, the playback has a track, an animation and a running time. Of its state
    // the child expects only the speed back.
    playback->update(0.5f);
    ASSERT_TRUE(playback->playing());
    JtProtector<JtMover> first(new JtMover);
    JtProtector<JtMover> second(new JtMover);
    JtProtector<JtAnimationBundle> bundle(new JtAnimationBundle);
    bundle->addEntry(first->self(), 0);
    bundle->addEntry(second->self(), 3);
    // The first mover is entered a second time with another offset, so entries have to come back
    // by position and not merged by mover.
    bundle->addEntry(first->self(), 7);
    ASSERT_EQ(bundle->setPlayback(playback->self()), 0u);
    // The stream belongs to this block, so it is closed and its text written out before the child
    // reads the file.
    std::ofstream oids(path + ".oids");
    // The child finds the objects by their place in this list: two animations, the playback, two
    // movers, the bundle. The qualified calls give untyped references, which lets different
    // classes share one array.
    const JtOIDRefBase objects[] = {open->JtStorableBase::self(),     started->JtStorableBase::self(),
                                    playback->JtStorableBase::self(), first->JtStorableBase::self(),
                                    second->JtStorableBase::self(),   bundle->JtStorableBase::self()};
    for (const JtOIDRefBase& object : objects) {
      ASSERT_TRUE(state.intern(object, volume));
      oids << object.oid().asText() << "\n";
    }
    state.flush();
    // The child attaches the same file, so this process gives up the volume first.
    ASSERT_TRUE(state.detatchVol(volume));
  }
  // The pattern also matches the binding test, which skips itself because its own variable is not
  // passed here.
  EXPECT_EQ(JkitTesting::runTestsInChild("AnimationStoreChild.*", {std::string(kVolumeVariable) + "=" + path}), 0);
  // The message is evaluated only when the check fails, and then there is at least one line for
  // front to return.
  EXPECT_TRUE(log.errors->lines.empty()) << log.errors->lines.front();
}

// Run by the test above in a child process.
TEST(AnimationStoreChild, ReadsEveryStoredField) {
  const char* path = getenv(kVolumeVariable);
  if (!path) GTEST_SKIP() << "run by the parent test only";
  LogCapture log;
  JtVolume* volume = attach(path, 0, 0);
  ASSERT_NE(volume, nullptr);
  const std::vector<std::string> oids = words(std::string(path) + ".oids");
  // The indices used below, up to 5, rest on this count.
  ASSERT_EQ(oids.size(), 6u);
  {
    JtProtector<JtAnimation> open(found(oids[0]).demand());
    ASSERT_TRUE(open.valid());
    // Built by the same calls as the stored one, so the expected values are written down only
    // once, in fill.
    JtAnimation expected;
    fill(expected);
    expectSameAnimation(*open, expected);
    JtProtector<JtAnimation> started(found(oids[1]).demand());
    ASSERT_TRUE(started.valid());
    EXPECT_EQ(started->trackCount(), 0u);
    EXPECT_EQ(started->playingCount(), 0u);

    JtProtector<JtPlayback> playback(found(oids[2]).demand());
    ASSERT_TRUE(playback.valid());
    EXPECT_EQ(playback->speed(), 2.5f);
    EXPECT_FALSE(playback->playing());
    EXPECT_EQ(playback->trackCount(), 0u) << "the consumers register again when they bind";
    EXPECT_EQ(playback->time(), 0.0f);
    JtOIDRef<JtAnimation> animation;
    float rate = 0.0f;
    float blend = 0.0f;
    float start = 0.0f;
    float end = 0.0f;
    // The playback was stored with an animation playing, yet here the call has to return this code
    // and not 0. The values it was to fill in are therefore not looked at.
    EXPECT_EQ(playback->getAnimation(JtPlayback::kPlayNow, animation, rate, blend, start, end), 0x80040702u);

    JtProtector<JtAnimationBundle> bundle(found(oids[5]).demand());
    ASSERT_TRUE(bundle.valid());
    ASSERT_EQ(bundle->entryCount(), 3u);
    const unsigned int offsets[] = {0, 3, 7};
    const std::string movers[] = {oids[3], oids[4], oids[3]};
    for (unsigned int i = 0; i < 3; ++i) {
      JtOIDRef<JtMover> mover;
      // 99 is none of the expected offsets, so a call that left the offset unset would show.
      unsigned int offset = 99;
      EXPECT_EQ(bundle->getEntry(i, mover, offset), 0u);
      EXPECT_EQ(std::string(mover.oid().asText()), movers[i]) << i;
      EXPECT_EQ(offset, offsets[i]) << i;
    }
    EXPECT_EQ(std::string(bundle->playback().oid().asText()), oids[2]);
  }
  EXPECT_TRUE(log.errors->lines.empty()) << log.errors->lines.front();
  JtStoreState::theStoreState().detatchVol(volume);
}

// A mover bound to a playback through a bundle and stored follows the playback in a fresh process as it did in
// the one that wrote it: the binding read back is live once the mover is loaded.
TEST(AnimationStore, AStoredBindingFollowsItsPlaybackInAFreshProcessAsInTheWritingOne) {
  LogCapture log;
  StoreTest::TempFolder folder;
  const std::string path = folder.file("binding.j");
  {
    JtStoreState& state = JtStoreState::theStoreState();
    JtVolume* volume = attach(path, 4, JtVolume::kCreatable);
    ASSERT_NE(volume, nullptr);
    JtProtector<JtAnimation> ramp(new JtAnimation);
    fillRamp(*ramp);
    JtProtector<JtPlayback> playback(new JtPlayback);
    JtProtector<JtMover> mover(new JtMover);
    JtProtector<JtAnimationBundle> bundle(new JtAnimationBundle);
    // Offset 0 ties the mover to track 0, the one fillRamp gives its keys.
    bundle->addEntry(mover->self(), 0);
    ASSERT_EQ(bundle->setPlayback(playback->self()), 0u);
    std::ofstream oids(path + ".oids");
    for (const JtOIDRefBase& object : {ramp->JtStorableBase::self(), playback->JtStorableBase::self(),
                                       mover->JtStorableBase::self(), bundle->JtStorableBase::self()}) {
      ASSERT_TRUE(state.intern(object, volume));
      oids << object.oid().asText() << "\n";
    }
    // The flush comes before the ramp is played, so the movement that follows is not part of what
    // it writes.
    state.flush();
    const Maths::Vec3<float> reached = playOneSecond(*playback, ramp->self(), *mover);
    // One second at rate 1 is half of the two-second ramp, which gives half of (3, 6, 9).
    EXPECT_FLOAT_EQ(reached.x, 1.5f);
    EXPECT_FLOAT_EQ(reached.y, 3.0f);
    EXPECT_FLOAT_EQ(reached.z, 4.5f);
    // Two more seconds take the playback from 1 to 3, past the ramp's end at 2, so that it is not
    // left halfway when the volume is detached.
    playback->update(2.0f);
    JtWorld::theWorld()->update(0.0f);
    ASSERT_TRUE(state.detatchVol(volume));
  }
  EXPECT_EQ(JkitTesting::runTestsInChild("AnimationStoreChild.ABindingFollows*", {std::string(kBindingVariable) + "=" + path}), 0);
  EXPECT_TRUE(log.errors->lines.empty()) << log.errors->lines.front();
}

// Run by the test above in a child process.
TEST(AnimationStoreChild, ABindingFollowsItsPlaybackOnceLoaded) {
  const char* path = getenv(kBindingVariable);
  if (!path) GTEST_SKIP() << "run by the parent test only";
  LogCapture log;
  JtVolume* volume = attach(path, 0, 0);
  ASSERT_NE(volume, nullptr);
  const std::vector<std::string> oids = words(std::string(path) + ".oids");
  ASSERT_EQ(oids.size(), 4u);
  {
    // The mover is loaded first and the test never demands the bundle, so the binding has to come
    // back through the mover itself.
    JtProtector<JtMover> mover(found(oids[2]).demand());
    ASSERT_TRUE(mover.valid());
    JtProtector<JtPlayback> playback(found(oids[1]).demand());
    ASSERT_TRUE(playback.valid());
    // Addresses are compared: the mover must hold the very object that was demanded, not another
    // copy of it.
    EXPECT_EQ(mover->playback(), &*playback);
    // The same helper and the same expected numbers as in the writing process, which is what makes
    // the two runs comparable.
    const Maths::Vec3<float> reached = playOneSecond(*playback, JtOIDRef<JtAnimation>(found(oids[0])), *mover);
    EXPECT_FLOAT_EQ(reached.x, 1.5f);
    EXPECT_FLOAT_EQ(reached.y, 3.0f);
    EXPECT_FLOAT_EQ(reached.z, 4.5f);
    // As in the parent, the playback is run past the ramp's end before the handles go and the
    // volume is detached.
    playback->update(2.0f);
    JtWorld::theWorld()->update(0.0f);
  }
  EXPECT_TRUE(log.errors->lines.empty()) << log.errors->lines.front();
  JtStoreState::theStoreState().detatchVol(volume);
}

}  // namespace
