// Playbacks through the run time, with the world stepped by the test: a bundle's group follows the keys of the
// animation played over it, forwards and backwards; a copy of the bundle plays on its own; a texture bound
// for an instance and a shader moves with its playback, and so do the items of a cluster instance; listeners
// hear each play start and end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jkflow/msg_sender.h"
#include "jkkb/kb.h"
#include "jkworld/cluster.h"
#include "jkworld/media_assets.h"
#include "jkworld/world.h"
#include "jserver/kinds.h"
#include "jserver/mesh.h"
#include "jserver_test_support.h"

namespace {

using J::Database;
using Vec3 = Maths::Vec3<float>;
using Vec4 = Maths::Vec4<float>;

// Track 0 moves from the origin to (4, 2, 0) over two seconds; tracks 1 and 2 keep the group unturned and
// unscaled.
J::Animation slide(const char* name, const Database& database) {
  // Keys are added between open() and close(). EXPECT is used because ASSERT cannot stand in a
  // function that returns a value. At t seconds the position is (2t, t, 0), which the expected
  // values in the tests below come from.
  J::Animation animation = J::Animation::create(name, database);
  EXPECT_EQ(animation.open(), 0u);
  animation.addKey(0, J::Animation::kLinear, 0.0f, Vec4(0.0f, 0.0f, 0.0f, 1.0f));
  animation.addKey(0, J::Animation::kLinear, 2.0f, Vec4(4.0f, 2.0f, 0.0f, 1.0f));
  animation.addKey(1, J::Animation::kLinear, 0.0f, Vec4(0.0f, 0.0f, 0.0f, 1.0f));
  animation.addKey(2, J::Animation::kLinear, 0.0f, Vec4(1.0f, 1.0f, 1.0f, 1.0f));
  EXPECT_EQ(animation.close(), 0u);
  return animation;
}

// Takes x alone, because slide() keeps y at half of x and z at 0 at any moment of the play.
void expectAt(const J::Group& group, float x, const char* where) {
  const Vec3 at = group.position();
  EXPECT_FLOAT_EQ(at.x, x) << where;
  EXPECT_FLOAT_EQ(at.y, x / 2.0f) << where;
  EXPECT_FLOAT_EQ(at.z, 0.0f) << where;
}

// The stored object of that name and kernel class.
JtOIDRefBase stored(const char* name, const char* kernelClass) {
  JtOIDRefBase found;
  JtKB::theKB().queryObject(name, kernelClass, found);
  return found;
}

// Puts one group, the door, under the root of a zone and a scope on it. The tests play their
// animations over this group or over things placed in it.
class PlaybackTest : public JServerTest::DatabaseFixture {
 protected:
  void SetUp() override {
    database_ = open("play.j", Database::kReadModifyCreate);
    J::Zone hall = J::Zone::create("hall", database_);
    door_ = J::Group::create("door", hall.root(), database_);
    scope_ = J::Scope::create(door_, 0);
    JtWorld::theWorld()->updateScopeCells();
  }

  // The tests move time on through this call alone, so positions can be worked out exactly from
  // the seconds given.
  void step(float seconds) { JtWorld::theWorld()->update(seconds); }

  Database database_;
  J::Group door_;
  J::Scope scope_;
};

TEST_F(PlaybackTest, ABundlesGroupFollowsTheKeysForwardsAndBackwards) {
  J::Animation animation = slide("open", database_);
  J::AnimationBundle bundle = J::AnimationBundle::create("open", database_);
  ASSERT_EQ(bundle.addEntry(door_, 0), 0u);
  J::Playback playback = J::Playback::create();
  ASSERT_TRUE(playback.valid());
  EXPECT_FALSE(playback.isPersistent());
  ASSERT_EQ(bundle.setPlayback(playback), 0u);

  // The last two arguments are the times to play from and to, and the 1.0 after the animation is
  // the speed. After 0.5 s x is 1, after 1.5 s it is 3, and after 2.5 s the play is past its end
  // and x stays at 4.
  ASSERT_EQ(playback.playAnimation(J::Playback::kPlayNow, animation, 1.0f, 0.0f, 0.0f, 2.0f), 0u);
  step(0.5f);
  expectAt(door_, 1.0f, "a quarter of the way");
  step(1.0f);
  expectAt(door_, 3.0f, "three quarters of the way");
  step(1.0f);
  expectAt(door_, 4.0f, "the last key holds");

  // From 2 down to 0 plays backwards: half a second in, the animation stands at 1.5 s, where x is
  // 3. The next step runs beyond the start and x stays at 0.
  ASSERT_EQ(playback.playAnimation(J::Playback::kPlayNow, animation, 1.0f, 0.0f, 2.0f, 0.0f), 0u);
  step(0.5f);
  expectAt(door_, 3.0f, "backwards from the end");
  step(2.0f);
  expectAt(door_, 0.0f, "back at the start");
  // The message is put together only if the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(log_.errors->lines.empty()) << log_.errors->lines.front();
}

TEST_F(PlaybackTest, ACopyOfABundlePlaysOnItsOwnAndGoesWithoutTheStoredOne) {
  J::Animation animation = slide("open", database_);
  J::AnimationBundle bundle = J::AnimationBundle::create("open", database_);
  ASSERT_EQ(bundle.addEntry(door_, 0), 0u);
  J::Playback stored = J::Playback::create();
  ASSERT_EQ(bundle.setPlayback(stored), 0u);

  // The copy has the entries of the stored bundle but no name, so finding "open" later gives the
  // stored one.
  J::AnimationBundle copy = bundle.copy();
  ASSERT_TRUE(copy.valid());
  EXPECT_FALSE(copy == bundle);
  EXPECT_EQ(std::string(copy.name()), "");
  ASSERT_EQ(copy.entryCount(), 1u);
  J::Group group;
  // Starts at a value the entry does not have, so the 0 checked below must come from getEntry().
  unsigned int track = 9;
  EXPECT_EQ(copy.getEntry(0, group, track), 0u);
  EXPECT_TRUE(group == door_);
  EXPECT_EQ(track, 0u);

  J::Playback own = J::Playback::create();
  ASSERT_EQ(copy.setPlayback(own), 0u);
  // At speed 2, half a second of world time brings the animation to 1 s, where x is 2.
  ASSERT_EQ(own.playAnimation(J::Playback::kPlayNow, animation, 2.0f, 0.0f, 0.0f, 2.0f), 0u);
  step(0.5f);
  expectAt(door_, 2.0f, "the copy's playback at twice the speed");

  // Destroying the copy must leave the stored bundle and its entry as they were, which the lines
  // below check.
  ASSERT_EQ(copy.destroy(), 0u);
  EXPECT_FALSE(copy.valid());
  J::AnimationBundle found = J::AnimationBundle::find("open");
  ASSERT_TRUE(found == bundle);
  ASSERT_EQ(found.entryCount(), 1u);
  EXPECT_EQ(found.getEntry(0, group, track), 0u);
  EXPECT_TRUE(group == door_);
  EXPECT_NE(found.getEntry(1, group, track), 0u) << "an entry that does not exist";

  ASSERT_EQ(bundle.setPlayback(stored), 0u);
  // One second backwards from 2 s is 1 s into the keys, where x is 2.
  ASSERT_EQ(stored.playAnimation(J::Playback::kPlayNow, animation, 1.0f, 0.0f, 2.0f, 0.0f), 0u);
  step(1.0f);
  expectAt(door_, 2.0f, "the stored bundle plays again");
  EXPECT_EQ(database_.save(), 0u);
  EXPECT_TRUE(log_.errors->lines.empty()) << log_.errors->lines.front();
}

// The binding belongs to the pair of instance and shader. Both instances show the same mesh in the
// same group, yet the one that was named is the only one to move.
TEST_F(PlaybackTest, ATextureBoundForAnInstanceAndAShaderMovesWithItsPlayback) {
  J::Animation animation = slide("water", database_);
  J::Texture texture = J::Texture::create("water", 1, database_);
  J::Shader shader = J::Shader::create("water", texture, database_);
  J::Mesh mesh = J::Mesh::create("pool", database_);
  J::Instance pool = J::Instance::create("pool", mesh, door_, database_);
  J::Instance other = J::Instance::create("other", mesh, door_, database_);
  ASSERT_TRUE(texture.valid() && shader.valid() && pool.valid() && other.valid());
  J::Playback playback = J::Playback::create();
  ASSERT_EQ(texture.setPlayback(pool, shader, playback), 0u);
  // Without a valid instance or a valid shader there is no such pair, and the call is refused.
  EXPECT_NE(texture.setPlayback(J::Instance(), shader, playback), 0u);
  EXPECT_NE(texture.setPlayback(pool, J::Shader(), playback), 0u);

  const JtProtector<JtTexture> world(JtOIDRef<JtTexture>(stored("water", "JtTexture")).demand());
  ASSERT_TRUE(world.valid());
  const JtOIDRef<JtSurface> surface(stored("water", "JtSurface"));
  const JtOIDRef<JtBody> drawn(stored("pool", "JtBody"));
  const JtOIDRef<JtBody> elsewhere(stored("other", "JtBody"));
  EXPECT_TRUE(world->animated(drawn, surface));
  EXPECT_FALSE(world->animated(elsewhere, surface));

  ASSERT_EQ(playback.playAnimation(J::Playback::kPlayNow, animation, 1.0f, 0.0f, 0.0f, 2.0f), 0u);
  step(1.0f);
  // Track 0 moves the texture as it would move a group: at 1 s its matrix stands at (2, 1), and at
  // 1.5 s x is 3.
  const Vec3 moved = world->textureMatrix(drawn, surface).position();
  EXPECT_FLOAT_EQ(moved.x, 2.0f);
  EXPECT_FLOAT_EQ(moved.y, 1.0f);
  step(0.5f);
  EXPECT_FLOAT_EQ(world->textureMatrix(drawn, surface).position().x, 3.0f);
  EXPECT_FLOAT_EQ(world->textureMatrix(elsewhere, surface).position().x, 0.0f) << "another instance stays";

  // An invalid playback is not an error here. It takes the binding away, and the texture no longer
  // counts as animated for this pair.
  ASSERT_EQ(texture.setPlayback(pool, shader, J::Playback()), 0u);
  EXPECT_FALSE(world->animated(drawn, surface));
  EXPECT_TRUE(log_.errors->lines.empty()) << log_.errors->lines.front();
}

// The position of the instance's transform after the world's last step.
Vec3 itemAt(const JtClusterInstance& instance, unsigned int index) {
  instance.upToDate();
  Maths::Matrix4f matrix;
  instance.transform(index)->getMatrix(matrix);
  return matrix.position();
}

TEST_F(PlaybackTest, AClusterInstanceBoundToAPlaybackMovesItsItems) {
  J::Cluster frame = J::Cluster::create("frame", database_);
  J::TransformIterator transforms = frame.transforms();
  const Maths::Quat4f unturned(0.0f, 0.0f, 0.0f, 1.0f);
  ASSERT_EQ(transforms.add(Vec3(0.0f, 0.0f, 0.0f), Vec3(1.0f, 1.0f, 1.0f), unturned), 0u);
  ASSERT_EQ(transforms.add(J::Region::create("box", Maths::Box3f(-1, -1, -1, 1, 1, 1), database_)), 0u);
  // The last argument is the index of the parent, here the first transform. The result is the new
  // transform's own index, 1.
  ASSERT_EQ(transforms.add(Vec3(0.0f, 0.0f, 4.0f), Vec3(1.0f, 1.0f, 1.0f), unturned, 0), 1u);
  J::ClusterInstance shown = J::ClusterInstance::create("shown", frame, door_, database_);
  ASSERT_TRUE(shown.valid());
  J::Playback playback = J::Playback::create();
  ASSERT_EQ(shown.setPlayback(playback), 0u);

  const JtProtector<JtClusterInstance> world(
      JtOIDRef<JtClusterInstance>(stored("shown", "JtClusterInstance")).demand());
  ASSERT_TRUE(world.valid());
  ASSERT_TRUE(world->animated());
  // The first item follows tracks 0 to 2; the second keeps its place under it.
  ASSERT_EQ(playback.playAnimation(J::Playback::kPlayNow, slide("sway", database_), 1.0f, 0.0f, 0.0f, 2.0f), 0u);
  step(1.0f);
  EXPECT_FLOAT_EQ(itemAt(*world, 0).x, 2.0f);
  EXPECT_FLOAT_EQ(itemAt(*world, 0).y, 1.0f);
  // The second item is carried along by the first and keeps its own offset of 4 on z, so at 1 s it
  // stands at (2, 1, 4).
  EXPECT_FLOAT_EQ(itemAt(*world, 1).x, 2.0f);
  EXPECT_FLOAT_EQ(itemAt(*world, 1).z, 4.0f);
  step(0.5f);
  EXPECT_FLOAT_EQ(itemAt(*world, 0).x, 3.0f);
  EXPECT_FLOAT_EQ(itemAt(*world, 1).y, 1.5f);
  EXPECT_TRUE(log_.errors->lines.empty()) << log_.errors->lines.front();
}



TEST_F(PlaybackTest, AGroupBoundToAPlaybackReadsTracksFromItsFirstTrackOn) {
  J::Animation animation = J::Animation::create("shifted", database_);
  ASSERT_EQ(animation.open(), 0u);
  // Tracks 3, 4 and 5 hold what slide() puts on 0, 1 and 2: position, rotation and scale. Tracks 0
  // to 2 have no keys, so a group reading from track 0 would not reach the position expected
  // below.
  animation.addKey(3, J::Animation::kLinear, 0.0f, Vec4(0.0f, 0.0f, 0.0f, 1.0f));
  animation.addKey(3, J::Animation::kLinear, 2.0f, Vec4(4.0f, 2.0f, 0.0f, 1.0f));
  animation.addKey(4, J::Animation::kLinear, 0.0f, Vec4(0.0f, 0.0f, 0.0f, 1.0f));
  animation.addKey(5, J::Animation::kLinear, 0.0f, Vec4(1.0f, 1.0f, 1.0f, 1.0f));
  ASSERT_EQ(animation.close(), 0u);
  J::Playback playback = J::Playback::create();
  ASSERT_EQ(door_.setPlayback(playback, 3), 0u);
  ASSERT_EQ(playback.playAnimation(J::Playback::kPlayNow, animation, 1.0f, 0.0f, 0.0f, 2.0f), 0u);
  step(1.0f);
  expectAt(door_, 2.0f, "half way along tracks 3 to 5");

  // The high bit of a result marks a failure.
  EXPECT_NE(J::Group().setPlayback(playback, 0) & 0x80000000u, 0u);
  ASSERT_EQ(door_.setPlayback(J::Playback(), 0), 0u) << "unbinding";
  // Were the group still bound, the animation would now be at 1.5 s and x would be 3.
  step(0.5f);
  expectAt(door_, 2.0f, "an unbound group stays");
}

// Records what it is told, and may remove itself when told of an end.
class Recorder : public J::PlaybackListener {
 public:
  void onAnimationStarted(const J::Playback& playback) override {
    heard.push_back("started");
    EXPECT_TRUE(playback.valid());
  }
  void onAnimationFinished(const J::Playback& playback) override {
    heard.push_back("finished");
    // Removes itself while the end is being delivered, so the playback has to cope with its
    // listeners changing during the call. The handle is copied because the one passed in is const.
    if (leaveAtEnd) J::Playback(playback).removeListener(this);
  }

  std::vector<std::string> heard;
  bool leaveAtEnd = false;
};

TEST_F(PlaybackTest, ListenersHearEachPlayStartAndEndAsTheMessagesAreDelivered) {
  J::Animation animation = slide("open", database_);
  J::AnimationBundle bundle = J::AnimationBundle::create("open", database_);
  ASSERT_EQ(bundle.addEntry(door_, 0), 0u);
  J::Playback playback = J::Playback::create();
  J::Playback other = J::Playback::create();
  ASSERT_EQ(bundle.setPlayback(playback), 0u);
  Recorder told, leaving, elsewhere;
  leaving.leaveAtEnd = true;
  ASSERT_EQ(playback.addListener(&told), 0u);
  ASSERT_EQ(playback.addListener(&told), 0u) << "added twice, told once";
  ASSERT_EQ(playback.addListener(&leaving), 0u);
  ASSERT_EQ(other.addListener(&elsewhere), 0u);

  ASSERT_EQ(playback.playAnimation(J::Playback::kPlayNow, animation, 1.0f, 0.0f, 0.0f, 2.0f), 0u);
  // Playing and stepping do not call listeners directly. The news waits as messages until the
  // sender's pump() delivers it.
  EXPECT_TRUE(told.heard.empty()) << "nothing before the messages are delivered";
  JtMsgSender::theSender().pump();
  EXPECT_EQ(told.heard, std::vector<std::string>{"started"});
  step(2.5f);
  JtMsgSender::theSender().pump();
  EXPECT_EQ(told.heard, (std::vector<std::string>{"started", "finished"}));
  EXPECT_EQ(leaving.heard, (std::vector<std::string>{"started", "finished"}));
  EXPECT_TRUE(elsewhere.heard.empty()) << "another playback's listener";

  // This time the start is not pumped on its own, so one pump() delivers both start and end, and
  // told goes from 2 entries to 4.
  ASSERT_EQ(playback.playAnimation(J::Playback::kPlayNow, animation, 1.0f, 0.0f, 0.0f, 2.0f), 0u);
  step(2.5f);
  JtMsgSender::theSender().pump();
  EXPECT_EQ(told.heard.size(), 4u);
  EXPECT_EQ(leaving.heard.size(), 2u) << "it left at the first end";

  EXPECT_NE(playback.removeListener(&leaving), 0u) << "no longer there";
  // Listeners are given as plain pointers to local objects. The one called leaving has already
  // removed itself, so after these two calls no playback refers to a recorder that is about to go.
  EXPECT_EQ(playback.removeListener(&told), 0u);
  EXPECT_EQ(other.removeListener(&elsewhere), 0u);
  EXPECT_NE(playback.addListener(nullptr), 0u);
  EXPECT_NE(J::Playback().addListener(&told), 0u);
}

}  // namespace
