// Groups and voices: the volume rule as DirectSound sees it, the start queue, the five counters, stops,
// voices that end by themselves, destruction, and handles that name nothing.
#include "sound_driver_testing.h"

namespace SoundDriverTesting {
namespace {

// These tests drive groups, voices and buffers through the device and check the results against
// the recorded DirectSound calls, the device's counters and its log. A play request only queues a
// voice; the next update starts it and refreshes what is playing, so a test must call update
// before it looks for a Play call or a changed counter. Where a voice has to run on or end by
// itself, step renders frames between updates. The counters carry over from call to call, so
// expected values depend on the whole sequence before them within a test.
class VoicesTest : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    openDevice();
    // Recording begins once the device is open, so the calls made by opening it don't mix with
    // those the tests count.
    DSound::startRecording();
  }
  // What the recorder saw the buffer's volume set to, from the last clear.
  std::vector<std::string> volumes() { return recordedMatching("SetVolume"); }
  // No test here reads these frames; step needs a place to put them while it moves playback on.
  std::vector<float> heard_;
};

// The three volumes are decibels that add up, go to DirectSound in hundredths and are clamped to
// -10000..0. So -10 - 6 - 4 gives -2000, 0 + 1 + 2 is cut to 0, and -100 - 30 - 20 is cut to
// -10000.
TEST_F(VoicesTest, TheVolumeRuleThroughTheSettersAndTheRefresh) {
  struct Case {
    float master, group, voice;
    // One update produces both lists, in this order. The refresh sets a volume one hundredth off
    // and then the wanted one: -1999 before -2000, but -1 before 0, where there is no room above.
    // At -10000 it sets nothing.
    std::vector<std::string> atStart, atRefresh;
  };
  const Case cases[] = {
      {-10, -6, -4, {"SetVolume -2000"}, {"SetVolume -1999", "SetVolume -2000"}},
      {0, 1, 2, {"SetVolume 0"}, {"SetVolume -1", "SetVolume 0"}},
      {-100, -30, -20, {"SetVolume -10000"}, {}},
  };
  const uint32_t buffer = loadedBuffer(std::vector<int16_t>(44100, 100), 1);
  for (const Case& test : cases) {
    device_->setMasterVolume(test.master);
    const uint32_t voice = voiceIn(group(test.group), test.voice);
    ASSERT_EQ(device_->playBuffer(voice, buffer, true), 0u);
    // Cleared after queueing, so that only what the update itself sets is compared.
    DSound::clearRecord();
    device_->update();
    std::vector<std::string> seen = volumes();
    // Must stop the test on a mismatch, since the loop below indexes both lists by the position in
    // seen.
    ASSERT_EQ(seen.size(), test.atStart.size() + test.atRefresh.size());
    for (size_t i = 0; i < seen.size(); ++i) {
      const std::string& wanted = i < test.atStart.size() ? test.atStart[i] : test.atRefresh[i - test.atStart.size()];
      EXPECT_NE(seen[i].find(wanted), std::string::npos) << seen[i] << " for " << wanted;
    }
    // The voice loops and would otherwise still be refreshed in the next case, adding its volumes
    // to that record.
    device_->destroyVoice(voice);
  }
}

// Each setter takes effect without an update, and the sums show which value changed: -6 - 3 - 3 =
// -12, then -6 - 10 - 3 = -19, then -6 - 10 - 20 = -36. The idle voice shares the group but has no
// buffer, so it adds no record.
TEST_F(VoicesTest, EverySetterReachesThePlayingVoices) {
  const uint32_t buffer = loadedBuffer(std::vector<int16_t>(44100, 100), 1);
  const uint32_t crowd = group(-3);
  const uint32_t playing = voiceIn(crowd, -3);
  const uint32_t idle = voiceIn(crowd, -3);
  ASSERT_EQ(device_->playBuffer(playing, buffer, true), 0u);
  device_->update();
  DSound::clearRecord();
  device_->setMasterVolume(-6);
  device_->setGroupVolume(crowd, -10);
  device_->setVoiceVolume(playing, -20);
  device_->setVoiceVolume(idle, -1);
  EXPECT_EQ(volumes(), (std::vector<std::string>{"buffer 1: SetVolume -1200", "buffer 1: SetVolume -1900",
                                                 "buffer 1: SetVolume -3600"}));
}

TEST_F(VoicesTest, AQueuedVoiceStartsAtTheNextUpdateAndAStopBeforeItChangesNothing) {
  const uint32_t buffer = loadedBuffer(std::vector<int16_t>(44100, 100), 1);
  const uint32_t voice = voiceIn(group());
  ASSERT_EQ(device_->playBuffer(voice, buffer, false), 0u);
  // Starts as the opposite of the expected answer, so a call that leaves the flag unwritten fails
  // the test.
  bool playing = true;
  ASSERT_EQ(device_->isPlaying(voice, &playing), 0u);
  EXPECT_FALSE(playing);
  // Stopping a voice that is still queued doesn't take it out of the queue: the update below plays
  // it all the same.
  device_->stopVoice(voice);
  EXPECT_TRUE(recordedMatching("Play").empty());
  EXPECT_TRUE(recordedMatching("Stop").empty());
  device_->update();
  EXPECT_EQ(recordedMatching("buffer 1: Play"), std::vector<std::string>{"buffer 1: Play once"});
  EXPECT_EQ(recordedMatching("AcquireResources"), std::vector<std::string>{"buffer 1: AcquireResources 2"});
  ASSERT_EQ(device_->isPlaying(voice, &playing), 0u);
  EXPECT_TRUE(playing);
  EXPECT_EQ(device_->statistic(Audio::kVoicesPlaying), 1);
}

TEST_F(VoicesTest, TheCountersFollowStartsFailuresStopsEndsAndDestruction) {
  const uint32_t longBuffer = loadedBuffer(std::vector<int16_t>(44100, 100), 1);  // 88200 bytes
  const uint32_t shortBuffer = loadedBuffer(std::vector<int16_t>(441, 100), 1);   // 882 bytes
  const uint32_t crowd = group();
  const uint32_t first = voiceIn(crowd);
  const uint32_t second = voiceIn(crowd);
  const uint32_t failing = voiceIn(crowd);
  const auto counters = [&] {
    std::vector<int32_t> values;
    for (int counter = 0; counter < 5; ++counter) values.push_back(device_->statistic(counter));
    return values;
  };
  // Both buffers count as soon as they are loaded, before any voice plays: 88200 + 882 = 89082.
  EXPECT_EQ(counters(), (std::vector<int32_t>{0, 0, 89082, 0, 0}));
  device_->playBuffer(first, longBuffer, true);
  device_->playBuffer(second, shortBuffer, false);
  device_->update();
  EXPECT_EQ(counters(), (std::vector<int32_t>{2, 0, 89082, 89082, 0}));

  // Both places refused: the start fails and the voice goes inactive.
  DSound::injectResult(DSound::Injected::AcquireResources, DSERR_ALLOCATED, 2);
  device_->playBuffer(failing, longBuffer, false);
  device_->update();
  // The failed start adds its buffer's 88200 bytes to the last counter and leaves the playing
  // bytes alone.
  EXPECT_EQ(counters(), (std::vector<int32_t>{2, 1, 89082, 89082, 88200}));
  EXPECT_TRUE(log_->has("Couldn't acquire resources : The call failed because resources"));
  // An inactive voice ignores a new request: failures stay at 1, and the counts after the steps
  // include only the looping voice.
  device_->playBuffer(failing, longBuffer, false);
  device_->update();
  EXPECT_EQ(device_->statistic(Audio::kFailedStarts), 1);

  // The short voice ends by itself; the refresh after it sees it stopped.
  step(heard_, 3);
  EXPECT_EQ(counters(), (std::vector<int32_t>{1, 1, 89082, 88200, 88200}));
  device_->stopVoice(first);
  EXPECT_EQ(counters(), (std::vector<int32_t>{0, 1, 89082, 0, 88200}));
  // A second stop must not count the voice down again, to -1.
  device_->stopVoice(first);
  EXPECT_EQ(device_->statistic(Audio::kVoicesPlaying), 0);

  device_->playBuffer(first, longBuffer, true);
  device_->update();
  // Destroying the playing voice also takes its buffer's bytes out of the driver total: 89082 -
  // 88200 = 882. The failure counters keep their values.
  device_->destroyVoice(first);
  EXPECT_EQ(counters(), (std::vector<int32_t>{0, 1, 882, 0, 88200}));
}

TEST_F(VoicesTest, ALostBufferIsLoggedAndItsVoiceCountsAsStopped) {
  const uint32_t buffer = loadedBuffer(std::vector<int16_t>(44100, 100), 1);
  const uint32_t voice = voiceIn(group());
  device_->playBuffer(voice, buffer, true);
  device_->update();
  DSound::loseBuffers();
  device_->update();
  EXPECT_TRUE(log_->has("Buffer lost"));
  bool playing = true;
  device_->isPlaying(voice, &playing);
  EXPECT_FALSE(playing);
  EXPECT_EQ(device_->statistic(Audio::kVoicesPlaying), 0);
  EXPECT_EQ(device_->statistic(Audio::kPlayingBytes), 0);
}

TEST_F(VoicesTest, ASuccessCodeOtherThanZeroStartsTheVoice) {
  const uint32_t buffer = loadedBuffer(std::vector<int16_t>(44100, 100), 1);
  const uint32_t voice = voiceIn(group());
  // DS_NO_VIRTUALIZATION is a success code that differs from DS_OK, so a comparison with zero
  // would take this start for a failure. The single AcquireResources call below shows that no
  // second attempt followed.
  DSound::injectResult(DSound::Injected::AcquireResources, DS_NO_VIRTUALIZATION);
  device_->playBuffer(voice, buffer, false);
  device_->update();
  bool playing = false;
  device_->isPlaying(voice, &playing);
  EXPECT_TRUE(playing);
  EXPECT_EQ(recordedMatching("AcquireResources").size(), 1u);
  EXPECT_EQ(device_->statistic(Audio::kFailedStarts), 0);
}

TEST_F(VoicesTest, APositionalVoiceRefusesStereoAndIsNotQueued) {
  const uint32_t stereo = loadedBuffer(std::vector<int16_t>(2000, 100), 2);
  uint32_t voice = 0;
  ASSERT_EQ(device_->create3DVoice(group(), 0, &voice), 0u);
  // The refusal comes from the play call itself, not from the later start, so the update finds
  // nothing queued.
  EXPECT_EQ(device_->playBuffer(voice, stereo, false), Audio::kFailure);
  EXPECT_TRUE(log_->has("Can only play mono positional sounds"));
  device_->update();
  EXPECT_TRUE(recordedMatching("Play").empty());
}

TEST_F(VoicesTest, DestroyingAGroupStopsItsVoicesAndLeavesThemInactive) {
  const uint32_t buffer = loadedBuffer(std::vector<int16_t>(44100, 100), 1);
  const uint32_t crowd = group();
  const uint32_t voice = voiceIn(crowd);
  device_->playBuffer(voice, buffer, true);
  device_->update();
  device_->destroyGroup(crowd);
  EXPECT_EQ(device_->statistic(Audio::kVoicesPlaying), 0);
  EXPECT_EQ(device_->statistic(Audio::kPlayingBytes), 0);
  EXPECT_EQ(recordedMatching("Stop").size(), 1u);
  // The voice's handle outlives its group, but the voice no longer starts: the one Play recorded
  // below is the earlier one.
  device_->playBuffer(voice, buffer, true);
  device_->update();
  EXPECT_EQ(recordedMatching("Play").size(), 1u);
  device_->destroyVoice(voice);
  uint32_t again = 0;
  EXPECT_EQ(device_->createVoice(crowd, 0, &again), Audio::kFailure);
}

TEST_F(VoicesTest, DestroyingABufferStopsAndDetachesTheVoicesOnIt) {
  const uint32_t buffer = loadedBuffer(std::vector<int16_t>(44100, 100), 1);
  const uint32_t voice = voiceIn(group());
  device_->playBuffer(voice, buffer, true);
  device_->update();
  device_->destroyBuffer(buffer);
  EXPECT_EQ(device_->statistic(Audio::kVoicesPlaying), 0);
  EXPECT_EQ(device_->statistic(Audio::kPlayingBytes), 0);
  // With its buffer gone the voice reports position 0, and it must still get through updates,
  // rendering and its own destruction.
  EXPECT_EQ(device_->voicePosition(voice), 0.0f);
  EXPECT_TRUE(device_->update());
  step(heard_);
  device_->destroyVoice(voice);
  EXPECT_EQ(device_->statistic(Audio::kDriverBufferBytes), 88200);
}

TEST_F(VoicesTest, HandlesThatNameNothingAreRefusedOrIgnored) {
  const uint32_t buffer = loadedBuffer(std::vector<int16_t>(100, 0), 1);
  const uint32_t crowd = group();
  const uint32_t voice = voiceIn(crowd);
  device_->destroyVoice(voice);
  uint32_t handle = 0;
  bool flag = false;
  // Zero, a handle whose voice was just destroyed, and one that was never given out.
  for (uint32_t wrong : {0u, voice, 99u}) {
    EXPECT_EQ(device_->playBuffer(wrong, buffer, false), Audio::kFailure);
    EXPECT_EQ(device_->isPlaying(wrong, &flag), Audio::kFailure);
    EXPECT_EQ(device_->voicePosition(wrong), 0.0f);
    device_->stopVoice(wrong);
    device_->setVoiceVolume(wrong, -3);
    device_->destroyVoice(wrong);
  }
  for (uint32_t wrong : {0u, 7u}) {
    EXPECT_EQ(device_->createVoice(wrong, 0, &handle), Audio::kFailure);
    EXPECT_EQ(device_->duplicateBuffer(wrong, &handle), Audio::kFailure);
    // The wrong handle is tried on each side of the copy, with a valid buffer on the other.
    EXPECT_EQ(device_->copyBuffer(wrong, buffer), Audio::kFailure);
    EXPECT_EQ(device_->copyBuffer(buffer, wrong), Audio::kFailure);
    EXPECT_EQ(device_->setGroupEffect(wrong, 100), Audio::kFailure);
    device_->setGroupVolume(wrong, -3);
    device_->destroyGroup(wrong);
    device_->destroyBuffer(wrong);
  }
  // A freed entry is taken by the next object of its table.
  EXPECT_EQ(voiceIn(crowd), voice);
}

TEST_F(VoicesTest, AVoicesPositionIsTheSecondsPlayed) {
  const uint32_t buffer = loadedBuffer(std::vector<int16_t>(44100, 100), 1);
  const uint32_t voice = voiceIn(group());
  device_->playBuffer(voice, buffer, false);
  // The buffer lasts one second, longer than these 30 updates, so the voice is still playing when
  // its position is read.
  step(heard_, 30);
  // It started with the first update, before the first frames were rendered.
  EXPECT_NEAR(device_->voicePosition(voice), 30 * kUpdateFrames / double(kRate), 1e-4);
}

}  // namespace
}  // namespace SoundDriverTesting
