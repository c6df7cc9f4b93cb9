// Playbacks stepped update by update: forward, backward and zero-length plays, a blend into an animation with
// the time left over, queued requests, the started and finished messages with their values, the present
// request handed back to resume, speed, seek and registration, the world's list of playing playbacks, and
// the pose a finished animation leaves.
#include "jkworld/playback.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jkflow/msg_sender.h"
#include "jkworld/api_message.h"
#include "jkworld/world.h"
#include "store_test_support.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new StoreTest::ConfigEnvironment);

using StoreTest::LogCapture;
using Vec4 = Maths::Vec4<float>;

// The fields are copied out of the message, so a test can check them after the sender has finished
// delivering it.
struct Heard {
  unsigned int type;
  JtOIDRefBase subject;
  JtOIDRefBase argument;
  float start;
  float end;
};

// Hears the world's messages that the sender delivers from its making on: those that earlier tests left
// queued are delivered before it listens.
class MessageSink : public JtMsgListener {
 public:
  MessageSink() {
    JtMsgSender::theSender().pump();
    JtMsgSender::theSender().addListener(this);
  }
  ~MessageSink() override { JtMsgSender::theSender().removeListener(this); }
  MessageSink(const MessageSink&) = delete;
  MessageSink& operator=(const MessageSink&) = delete;

  // Runs inside pump(), so a failed ASSERT here marks the test as failed but returns only from
  // this method. The message is then not recorded and the test goes on.
  void receive(const JtMessage& message) override {
    const JtAPIMessage* api = dynamic_cast<const JtAPIMessage*>(&message);
    ASSERT_NE(api, nullptr);
    heard_.push_back({api->type(), api->subject(), api->argument(), api->arg1(), api->arg2()});
  }

  // The messages sent since the last call.
  std::vector<Heard> take() {
    // Messages wait in the sender's queue until it is pumped, so heard_ is complete only after
    // this call.
    JtMsgSender::theSender().pump();
    std::vector<Heard> taken;
    // The swap leaves heard_ empty, so the next call returns only what was sent in between.
    taken.swap(heard_);
    return taken;
  }

 private:
  std::vector<Heard> heard_;
};

// An animation whose track 0 runs x from 0 to 2 t over [0, 2] and track 2 holds (1, 1, 1, 1); track 1 is empty.
JtProtector<JtAnimation> ramp(float slope = 2.0f) {
  JtProtector<JtAnimation> animation(new JtAnimation);
  animation->open();
  animation->addKey(0, JtTrackData::kLinear, 0.0f, Vec4(0, 0, 0, 1));
  // The value at time 2 is twice the slope, which makes x equal slope * t: the default gives 4 at
  // the end, and a slope of 100 gives 25 at 0.25.
  animation->addKey(0, JtTrackData::kLinear, 2.0f, Vec4(2 * slope, 0, 0, 1));
  animation->addKey(2, JtTrackData::kLinear, 0.0f, Vec4(1, 1, 1, 1));
  animation->close();
  return animation;
}

class PlaybackTest : public ::testing::Test {
 protected:
  // Playing a null animation stops whatever the test left running, and the world update then drops
  // the idle playback from its list. The world is shared by all tests, and the one on its list
  // expects to find it empty. This body runs before the members are destroyed, so playback is
  // still there.
  ~PlaybackTest() override {
    playback->playAnimation(JtPlayback::kPlayNow, JtOIDRef<JtAnimation>(), 1.0f, 0.0f, 0.0f, 0.0f);
    JtWorld::theWorld()->update(0.0f);
  }

  // Evaluates the track's source at the present time, so it needs a source. A finished play clears
  // the source, and the tests then read track->value instead.
  float x() { return track->read(playback->timePoly()).x; }

  // The order differs from playAnimation's: the rate comes after the times here, so that it and
  // the mode can be left out.
  void play(const JtProtector<JtAnimation>& played, float blend, float start, float end, float rate = 1.0f,
            JtPlayback::PlaybackMode mode = JtPlayback::kPlayNow) {
    EXPECT_EQ(playback->playAnimation(mode, played->self(), rate, blend, start, end), 0u);
  }

  // The playback is the subject and the animation the argument. Start and end are compared exactly
  // because the message carries the requested values unchanged, even when the play ended after a
  // larger step.
  void expectHeard(const Heard& heard, unsigned int type, const JtProtector<JtAnimation>& played, float start,
                   float end) {
    EXPECT_EQ(heard.type, type);
    EXPECT_TRUE(heard.subject == playback->JtStorableBase::self());
    EXPECT_TRUE(heard.argument == played->JtStorableBase::self());
    EXPECT_EQ(heard.start, start);
    EXPECT_EQ(heard.end, end);
  }

  // Members are built in this order. The sink must listen before anything plays, and track can be
  // registered only once playback exists.
  LogCapture log;
  MessageSink sink;
  JtProtector<JtAnimation> animation = ramp();
  JtProtector<JtPlayback> playback{new JtPlayback};
  // This registration counts as one use of track 0, which the test of registrations builds on.
  JtPlaybackTrack* track = playback->registerTrack(0);
};

TEST_F(PlaybackTest, APlayForwardRunsUpdateByUpdateAndEndsOnItsLastPose) {
  play(animation, 0.0f, 0.0f, 2.0f);
  std::vector<Heard> heard = sink.take();
  ASSERT_EQ(heard.size(), 1u);
  expectHeard(heard[0], JtPlayback::kStartedMessage, animation, 0.0f, 2.0f);
  EXPECT_EQ(playback->state(), JtPlayback::kPlaying);
  // Steps of 0.5 have exact float values, so the times and poses can be compared without a
  // tolerance.
  const float times[] = {0.5f, 1.0f, 1.5f};
  for (float t : times) {
    playback->update(0.5f);
    EXPECT_EQ(playback->time(), t);
    EXPECT_EQ(x(), 2 * t);
    EXPECT_TRUE(playback->playing());
  }
  EXPECT_TRUE(sink.take().empty());
  // The fourth step brings the time to the end, 2.0. The playback goes idle, lets go of the source
  // and leaves x = 2 * 2 = 4 in the track's value.
  playback->update(0.5f);
  EXPECT_FALSE(playback->playing());
  heard = sink.take();
  ASSERT_EQ(heard.size(), 1u);
  expectHeard(heard[0], JtPlayback::kFinishedMessage, animation, 0.0f, 2.0f);
  EXPECT_EQ(track->source, nullptr);
  EXPECT_EQ(track->value.x, 4.0f) << "the last pose, not the previous frame's";
  EXPECT_EQ(track->value.w, 1.0f);
}

TEST_F(PlaybackTest, PlaysBackwardsAndOfZeroLength) {
  // The direction comes from the end lying before the start, not from the rate, which stays at 1.
  // The time falls from 2.0 by 0.5 an update.
  play(animation, 0.0f, 2.0f, 0.0f);
  for (float t : {1.5f, 1.0f, 0.5f}) {
    playback->update(0.5f);
    EXPECT_EQ(playback->time(), t);
    EXPECT_EQ(x(), 2 * t);
  }
  playback->update(0.5f);
  EXPECT_FALSE(playback->playing());
  EXPECT_EQ(track->value.x, 0.0f);
  // Empties the sink, so that the two messages counted below belong to the zero-length play alone.
  sink.take();

  // With start and end equal the play still waits for an update to finish, and even one of 0.01 is
  // enough. The pose left is the one at time 1, x = 2.
  play(animation, 0.0f, 1.0f, 1.0f);
  EXPECT_TRUE(playback->playing());
  playback->update(0.01f);
  EXPECT_FALSE(playback->playing());
  const std::vector<Heard> heard = sink.take();
  ASSERT_EQ(heard.size(), 2u);
  expectHeard(heard[0], JtPlayback::kStartedMessage, animation, 1.0f, 1.0f);
  expectHeard(heard[1], JtPlayback::kFinishedMessage, animation, 1.0f, 1.0f);
  EXPECT_EQ(track->value.x, 2.0f);
}

TEST_F(PlaybackTest, ABlendRunsFromTheHeldValuesIntoTheStartAndThenTheAnimationWithTheTimeLeftOver) {
  // The blend starts from the value the track holds, here x = 10, and heads for the animation's x
  // at the requested start, 2 * 0.5 = 1.
  track->value = Vec4(10, 0, 0, 1);
  JtPlaybackTrack* unanimated = playback->registerTrack(1);
  unanimated->value = Vec4(7, 7, 7, 7);
  play(animation, 0.25f, 0.5f, 2.0f);
  EXPECT_EQ(playback->state(), JtPlayback::kBlending);
  EXPECT_EQ(unanimated->source, nullptr) << "no such track in the animation";
  playback->update(0.1f);
  // An update of 0.1 is 0.4 of the 0.25 blend, so x = 10 - 3.6 = 6.4. After the second update the
  // share is 0.8 and x is 2.8.
  EXPECT_FLOAT_EQ(x(), 10.0f + 0.4f * (1.0f - 10.0f));
  playback->update(0.1f);
  EXPECT_FLOAT_EQ(x(), 10.0f + 0.8f * (1.0f - 10.0f));
  float blend = 0.0f;
  float start = 0.0f;
  float end = 0.0f;
  float rate = 0.0f;
  JtOIDRef<JtAnimation> reported;
  ASSERT_EQ(playback->getAnimation(JtPlayback::kPlayNow, reported, rate, blend, start, end), 0u);
  EXPECT_FLOAT_EQ(blend, 0.05f) << "the blend left";
  EXPECT_EQ(start, 0.5f) << "the request's start while blending";
  // Only 0.05 of this update is needed to end the blend. The other 0.05 moves the animation from
  // 0.5 to 0.55, where x is 1.1.
  playback->update(0.1f);
  EXPECT_EQ(playback->state(), JtPlayback::kPlaying);
  EXPECT_FLOAT_EQ(playback->time(), 0.55f);
  EXPECT_FLOAT_EQ(x(), 1.1f);
  EXPECT_EQ(unanimated->value.x, 7.0f);
  const std::vector<Heard> heard = sink.take();
  ASSERT_EQ(heard.size(), 1u) << "no second started message when the blend ends";
  EXPECT_EQ(heard[0].type, JtPlayback::kStartedMessage);
}

TEST_F(PlaybackTest, QueuedRequestsReplaceEachOtherAndStartInsideOneUpdate) {
  const JtProtector<JtAnimation> second = ramp(10.0f);
  const JtProtector<JtAnimation> third = ramp(100.0f);
  float rate = 0.0f;
  float blend = 0.0f;
  float start = 0.0f;
  float end = 0.0f;
  JtOIDRef<JtAnimation> reported;
  // With nothing queued the call returns this code. It does so again below, once the queued
  // request has started.
  EXPECT_EQ(playback->getAnimation(JtPlayback::kQueue, reported, rate, blend, start, end), 0x80040702u);
  play(animation, 0.0f, 0.0f, 1.0f);
  play(second, 0.0f, 0.0f, 1.0f, 1.0f, JtPlayback::kQueue);
  // There is room for one queued request, so this one replaces the second animation, which never
  // starts and sends no message.
  play(third, 0.0f, 0.0f, 2.0f, 2.0f, JtPlayback::kQueue);
  ASSERT_EQ(playback->getAnimation(JtPlayback::kQueue, reported, rate, blend, start, end), 0u);
  EXPECT_TRUE(reported == third->self());
  EXPECT_EQ(rate, 2.0f);
  EXPECT_EQ(end, 2.0f);
  sink.take();
  // The first animation takes 1.0 of this update and the third gets the remaining 0.25. Scaled by
  // the new rate of 2, the time would be 0.5 and x would be 50.
  playback->update(1.25f);
  EXPECT_EQ(playback->state(), JtPlayback::kPlaying);
  EXPECT_FLOAT_EQ(playback->time(), 0.25f) << "the time left over, unscaled by the new rate";
  EXPECT_FLOAT_EQ(x(), 25.0f);
  const std::vector<Heard> heard = sink.take();
  ASSERT_EQ(heard.size(), 2u);
  expectHeard(heard[0], JtPlayback::kFinishedMessage, animation, 0.0f, 1.0f);
  expectHeard(heard[1], JtPlayback::kStartedMessage, third, 0.0f, 2.0f);
  EXPECT_EQ(playback->getAnimation(JtPlayback::kQueue, reported, rate, blend, start, end), 0x80040702u);
  // From here the rate applies: 0.25 + 0.5 * 2 = 1.25.
  playback->update(0.5f);
  EXPECT_FLOAT_EQ(playback->time(), 1.25f) << "now at rate 2";
}

TEST_F(PlaybackTest, AQueueOnAnIdlePlaybackPlaysAtOnce) {
  play(animation, 0.0f, 0.0f, 2.0f, 1.0f, JtPlayback::kQueue);
  EXPECT_EQ(playback->state(), JtPlayback::kPlaying);
  const std::vector<Heard> heard = sink.take();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].type, JtPlayback::kStartedMessage);
  // An unknown mode is accepted with 0 here, whereas getAnimation answers one with an error code.
  EXPECT_EQ(playback->playAnimation(static_cast<JtPlayback::PlaybackMode>(2), animation->self(), 1, 0, 0, 1), 0u);
  EXPECT_TRUE(sink.take().empty()) << "other modes do nothing";
}

TEST_F(PlaybackTest, ThePresentRequestHandedBackResumesFromThePresentPoint) {
  float rate = 0.0f;
  float blend = 0.0f;
  float start = 0.0f;
  float end = 0.0f;
  JtOIDRef<JtAnimation> reported;
  EXPECT_EQ(playback->getAnimation(JtPlayback::kPlayNow, reported, rate, blend, start, end), 0x80040702u);
  EXPECT_EQ(playback->getAnimation(static_cast<JtPlayback::PlaybackMode>(3), reported, rate, blend, start, end),
            0x80000003u);
  play(animation, 0.0f, 0.0f, 2.0f, 0.5f);
  // At rate 0.5 an update of 1.0 moves the time by 0.5 only.
  playback->update(1.0f);
  ASSERT_EQ(playback->getAnimation(JtPlayback::kPlayNow, reported, rate, blend, start, end), 0u);
  EXPECT_TRUE(reported == animation->self());
  EXPECT_EQ(rate, 0.5f);
  EXPECT_EQ(blend, 0.0f);
  EXPECT_EQ(start, 0.5f) << "the present time";
  EXPECT_EQ(end, 2.0f);
  const float before = x();
  // The reported start is the present time, so playing the request again leaves the pose at x = 1.
  // The next update reaches 1.0, just as it would have without the restart.
  EXPECT_EQ(playback->playAnimation(JtPlayback::kPlayNow, reported, rate, blend, start, end), 0u);
  EXPECT_EQ(x(), before);
  playback->update(1.0f);
  EXPECT_EQ(playback->time(), 1.0f);
}

TEST_F(PlaybackTest, SpeedScalesTheClockAndANegativeOneIsRefused) {
  EXPECT_EQ(playback->speed(), 1.0f);
  EXPECT_EQ(playback->setSpeed(-1.0f), 0x80000003u);
  EXPECT_EQ(log.errors->lines, std::vector<std::string>{"error|world|Can't set speed to negative value"});
  EXPECT_EQ(playback->speed(), 1.0f);
  play(animation, 0.0f, 0.0f, 2.0f);
  // Zero is a valid speed and holds the time where it is; a speed of 3 then turns an update of
  // 0.25 into 0.75.
  EXPECT_EQ(playback->setSpeed(0.0f), 0u);
  playback->update(1.0f);
  EXPECT_EQ(playback->time(), 0.0f);
  EXPECT_EQ(playback->setSpeed(3.0f), 0u);
  playback->update(0.25f);
  EXPECT_EQ(playback->time(), 0.75f);
}

TEST_F(PlaybackTest, SeekShowsThePoseWhileIdleAndIsRefusedWhilePlaying) {
  JtPlaybackTrack* scale = playback->registerTrack(2);
  // Seeking writes the pose into the tracks' values at once, with no update and without leaving
  // the idle state. The time polynomial is set as well: y holds the time and w its cube, here
  // 3.375.
  ASSERT_EQ(playback->seek(animation->self(), 1.5f), 0u);
  EXPECT_EQ(playback->state(), JtPlayback::kIdle);
  EXPECT_EQ(playback->timePoly().y, 1.5f);
  EXPECT_EQ(playback->timePoly().w, 1.5f * 1.5f * 1.5f);
  EXPECT_EQ(track->value.x, 3.0f);
  EXPECT_EQ(scale->value.z, 1.0f);
  EXPECT_EQ(x(), 3.0f) << "the sources stay set";
  play(animation, 0.0f, 0.0f, 2.0f);
  // The refusal must leave the running play as it was, so the time and the playing state are
  // checked after the error.
  EXPECT_EQ(playback->seek(animation->self(), 0.0f), 0x80000000u);
  EXPECT_EQ(Utils::lastError(), 0x80000000u);
  ASSERT_EQ(log.errors->lines.size(), 2u) << "the refusal, then the raised code";
  EXPECT_EQ(log.errors->lines[0], "error|world|a playback cannot seek while playing animations");
  EXPECT_EQ(playback->time(), 0.0f);
  EXPECT_TRUE(playback->playing());
}

TEST_F(PlaybackTest, ARecordLivesUntilItsLastRegistrationGoes) {
  // Registering the same track again returns the same record and only raises its use count, so
  // trackCount() stays at 1.
  EXPECT_EQ(playback->registerTrack(0), track);
  EXPECT_EQ(track->useCount, 2u);
  EXPECT_EQ(playback->trackCount(), 1u);
  playback->unregisterTrack(track);
  EXPECT_EQ(playback->trackCount(), 1u);
  play(animation, 0.0f, 0.0f, 2.0f);
  // The animation has no track 5. The record is made all the same, with no source.
  JtPlaybackTrack* late = playback->registerTrack(5);
  EXPECT_EQ(late->source, nullptr);
  JtPlaybackTrack* scale = playback->registerTrack(2);
  EXPECT_EQ(scale->source, animation->trackData(2)) << "registered while playing: the animation's track";
  EXPECT_EQ(scale->useCount, 1u);
  EXPECT_EQ(playback->trackCount(), 3u);
  // This gives up the fixture's own registration, the last one for track 0, so neither track nor
  // x() is used after it.
  playback->unregisterTrack(track);
  playback->unregisterTrack(late);
  playback->unregisterTrack(scale);
  EXPECT_EQ(playback->trackCount(), 0u);
}

TEST_F(PlaybackTest, TheWorldAdvancesItsPlayingPlaybacksAndDropsAnIdleOneAtTheNextUpdate) {
  JtWorld* world = JtWorld::theWorld();
  const unsigned int generation = world->generation();
  EXPECT_EQ(world->playbacks().count(), 0u);
  play(animation, 0.0f, 0.0f, 1.0f);
  // A second play on a playback that is already listed must not add it again, or each world update
  // would advance it twice.
  play(animation, 0.0f, 0.0f, 1.0f);
  ASSERT_EQ(world->playbacks().count(), 1u) << "listed once";
  world->update(0.5f);
  EXPECT_EQ(playback->time(), 0.5f);
  EXPECT_EQ(world->generation(), generation + 1);
  // The play ends in this update, but the playback stays listed until the next one finds it idle.
  world->update(0.5f);
  EXPECT_FALSE(playback->playing());
  EXPECT_EQ(world->playbacks().count(), 1u);
  world->update(0.5f);
  EXPECT_EQ(world->playbacks().count(), 0u);
}

TEST_F(PlaybackTest, ACopyHasTracksOfItsOwn) {
  track->value = Vec4(10, 0, 0, 1);
  play(animation, 1.0f, 0.0f, 2.0f);
  playback->update(0.5f);
  const JtPlayback copy(*playback);
  ASSERT_EQ(copy.trackCount(), 1u);
  EXPECT_EQ(copy.state(), JtPlayback::kBlending);
  EXPECT_EQ(copy.time(), 0.5f);
  // Takes the original past the end of its blend of 1.0, of which half was left. The copy must
  // still be blending, so the two share no progress.
  playback->update(1.0f);
  EXPECT_EQ(copy.state(), JtPlayback::kBlending);
}

}  // namespace
