// What an animation refuses: keys outside an edit or on a track number beyond the tracks a playback can read,
// segments and keys that do not exist, a close without an open and a playback mode that does not exist; and
// what a bundle refuses.
#include <gtest/gtest.h>

#include "jserver/kinds.h"
#include "jserver_test_support.h"

namespace {

using J::Database;
using Vec4 = Maths::Vec4<float>;

// Opens the database before each test, so that the animations, bundles and zones of a test have a
// place to be created in.
class AnimationTest : public JServerTest::DatabaseFixture {
 protected:
  void SetUp() override { database_ = open("animation.j", Database::kReadModifyCreate); }

  Database database_;
};

TEST_F(AnimationTest, RefusesKeysOutsideAnEditAndTracksBeyondTheLastAndNamesNoSegmentItLacks) {
  J::Animation animation = J::Animation::create("wave", database_);
  const Vec4 one(1.0f, 1.0f, 1.0f, 1.0f);
  EXPECT_EQ(animation.addKey(0, J::Animation::kLinear, 0.0f, one), J::Animation::kNoKey) << "not open";
  EXPECT_NE(animation.close(), 0u) << "not open";
  ASSERT_EQ(animation.open(), 0u);
  EXPECT_EQ(animation.addKey(J::Animation::kMostTracks, J::Animation::kLinear, 0.0f, one), J::Animation::kNoKey);
  EXPECT_EQ(animation.addKey(0xFFFFFFFFu, J::Animation::kLinear, 0.0f, one), J::Animation::kNoKey);
  // The refused keys must not have made a track on the way, so the count is still 0.
  EXPECT_EQ(animation.trackCount(), 0u);
  // The result is the key's index within its track, 0 for the first. The track count follows the
  // highest track number used, not the number of tracks with keys: one key on track kMostTracks -
  // 1 raises it from 0 to kMostTracks.
  EXPECT_EQ(animation.addKey(J::Animation::kMostTracks - 1, J::Animation::kSmooth, 1.0f, one), 0u);
  EXPECT_EQ(animation.trackCount(), J::Animation::kMostTracks);
  ASSERT_EQ(animation.close(), 0u);

  J::Animation::KeyType type = J::Animation::kLinear;
  float time = 0.0f;
  Vec4 value(0.0f, 0.0f, 0.0f, 0.0f);
  EXPECT_TRUE(animation.getKey(J::Animation::kMostTracks - 1, 0, type, time, value));
  EXPECT_EQ(type, J::Animation::kSmooth);
  // The track holds the single key 0, so index 1 is the first one past its end.
  EXPECT_FALSE(animation.getKey(J::Animation::kMostTracks - 1, 1, type, time, value));
  EXPECT_FALSE(animation.getKey(J::Animation::kMostTracks, 0, type, time, value));
  EXPECT_NE(animation.setQuaternionTrack(J::Animation::kMostTracks, true), 0u);

  // These values differ from those of the segment added below (0 and 1), so a failed lookup that
  // wrote to its outputs would show in the checks after it.
  J::Text name("kept");
  float start = 5.0f;
  float end = 6.0f;
  EXPECT_EQ(animation.addSegment("rise", 0.0f, 1.0f), 0u);
  // Only segment 0 exists; the lookup by index and the one by name must both fail and leave the
  // outputs alone.
  EXPECT_NE(animation.getSegment(1, name, start, end), 0u);
  EXPECT_NE(animation.getSegment("fall", start, end), 0u);
  EXPECT_EQ(std::string(name), "kept");
  EXPECT_EQ(start, 5.0f);
  EXPECT_EQ(end, 6.0f);

  J::Playback playback = J::Playback::create();
  EXPECT_NE(playback.playAnimation(static_cast<J::Playback::Mode>(2), animation, 1.0f, 0.0f, 0.0f, 1.0f), 0u);
  log_.clear();
}

TEST_F(AnimationTest, ABundleRefusesAnInvalidGroupAndNamesNoEntryItLacks) {
  J::AnimationBundle bundle = J::AnimationBundle::create("wave", database_);
  EXPECT_EQ(bundle.addEntry(J::Group(), 0), J::AnimationBundle::kRefused);
  EXPECT_EQ(bundle.entryCount(), 0u);
  // A valid group and a track of 7 go in, so that a getEntry that cleared or set its outputs on
  // failure would be noticed.
  J::Group group = J::Zone::create("hall", database_).root();
  unsigned int track = 7;
  EXPECT_NE(bundle.getEntry(0, group, track), 0u);
  EXPECT_TRUE(group.valid()) << "the outputs are left as they were";
  EXPECT_EQ(track, 7u);
  EXPECT_FALSE(J::AnimationBundle().copy().valid());
}

}  // namespace
