// Voices heard end to end: the driver over the sound layer, rendered through the loopback device one update
// at a time; 3-D voices around the listener, pitch control, reverb and echo groups, and a stream.
#include "sound_driver_testing.h"

namespace SoundDriverTesting {
namespace {

// Each test makes its calls on the device, renders the result with step and measures the frames
// that come back. A request to play is heard only from the next update, so the measurements count
// in whole updates of 735 frames.
class EndToEndTest : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    openDevice();
  }
  // A fixed voice3D keeps the group's own volume, as its level is 0 dB. A failed creation is
  // recorded and gives handle 0.
  uint32_t voice3D(uint32_t crowd) {
    uint32_t handle = 0;
    EXPECT_EQ(device_->create3DVoice(crowd, 0.0f, &handle), 0u);
    return handle;
  }
  // The level of each channel over the frames of the next `updates` updates, after two to settle.
  std::pair<double, double> levels(uint32_t updates = 4) {
    std::vector<float> frames;
    step(frames, 2 + updates);
    // Skips the first two updates, 1470 frames, so a position or orientation just changed has
    // taken effect before anything is measured. With the default of 4, the level covers the next
    // 2940 frames.
    const size_t from = 2 * kUpdateFrames;
    return {rms(frames, 0, from, updates * kUpdateFrames), rms(frames, 1, from, updates * kUpdateFrames)};
  }
  // Adding both channels gives one figure for loudness, for tests about distance where the side
  // does not matter.
  static double sum(std::pair<double, double> level) { return level.first + level.second; }
  bool playing(uint32_t voice) {
    // Starts false, so a call that writes nothing counts as not playing.
    bool flag = false;
    device_->isPlaying(voice, &flag);
    return flag;
  }
  // Interleaved stereo, left then right. step appends to it, so several calls in one test build up
  // one continuous recording.
  std::vector<float> heard_;
};

TEST_F(EndToEndTest, AMonoToneSoundsInBothChannelsAtTheSumOfItsVolumes) {
  const std::vector<int16_t> samples = tone(kRate / 2, 1, 1000, 0.5);
  const uint32_t buffer = loadedBuffer(samples, 1);
  device_->setMasterVolume(-6);
  // The three volumes are in decibels and add up: -6 for the master, -3 for the group and -3 for
  // the voice make -12, a factor of about 0.251.
  const uint32_t voice = voiceIn(group(-3), -3);
  ASSERT_EQ(device_->playBuffer(voice, buffer, false), 0u);
  // Nothing sounds before the update that starts the voice.
  std::vector<float> before(2 * kUpdateFrames);
  // Renders without calling update, which shows that playBuffer alone starts nothing.
  ASSERT_EQ(DSound::renderLoopback(sound_, before.data(), kUpdateFrames), DS_OK);
  size_t first = 0, end = 0;
  soundingRange(before, first, end);
  EXPECT_EQ(end, 0u);

  // The tone lasts 22050 frames, exactly 30 updates; the other 15 give the driver time to notice
  // the end and free the voice.
  step(heard_, 45);
  soundingRange(heard_, first, end);
  EXPECT_LE(first, 1u);  // the tone's first sample is 0
  EXPECT_NEAR(double(end - first), kRate / 2.0, kUpdateFrames);
  double sourceSum = 0;
  // Measured from the rounded 16-bit samples rather than from the ideal sine, so rounding in tone
  // cannot disturb the comparison.
  for (int16_t sample : samples) sourceSum += (sample / 32768.0) * (sample / 32768.0);
  const double sourceRms = std::sqrt(sourceSum / samples.size());
  const double wanted = sourceRms * std::pow(10.0, -12.0 / 20);
  for (int channel : {0, 1}) EXPECT_NEAR(rms(heard_, channel, 0, kRate / 2) / wanted, 1.0, 0.01) << channel;
  // Starts true, so the check below passes only if the driver really writes false.
  bool playing = true;
  device_->isPlaying(voice, &playing);
  EXPECT_FALSE(playing);
  EXPECT_EQ(device_->statistic(Audio::kVoicesPlaying), 0);
}

TEST_F(EndToEndTest, AStereoBufferKeepsItsTwoChannelLevels) {
  std::vector<int16_t> samples = tone(kRate / 4, 2, 440, 0.8);
  // Quarters the right channel only, so a mix or swap of the channels would change the ratio
  // measured below.
  for (size_t frame = 0; frame < samples.size() / 2; ++frame) samples[2 * frame + 1] /= 4;
  const uint32_t voice = voiceIn(group());
  ASSERT_EQ(device_->playBuffer(voice, loadedBuffer(samples, 2), false), 0u);
  // Ten updates are 7350 frames of the buffer's 11025, so the tone still sounds throughout the
  // measurement.
  step(heard_, 10);
  const size_t frames = 10 * kUpdateFrames;
  EXPECT_NEAR(rms(heard_, 1, 0, frames) / rms(heard_, 0, 0, frames), 0.25, 0.0025);
  EXPECT_NEAR(rms(heard_, 0, 0, frames), 0.8 / std::sqrt(2.0), 0.008);
}

TEST_F(EndToEndTest, ALoopingVoicePlaysUntilStopped) {
  // The loop is 4410 frames, or 6 updates, so 60 updates play it ten times. A constant level makes
  // a gap or click at a seam show as a wrong frame.
  const uint32_t buffer = loadedBuffer(std::vector<int16_t>(kRate / 10, 3000), 1);
  const uint32_t voice = voiceIn(group());
  ASSERT_EQ(device_->playBuffer(voice, buffer, true), 0u);
  step(heard_, 60);
  for (size_t frame = 0; frame < heard_.size() / 2; ++frame) {
    ASSERT_NEAR(heard_[2 * frame], 3000 / 32768.0f, 1e-6) << frame;
  }
  device_->stopVoice(voice);
  std::vector<float> after;
  // Each step updates before it renders, so even the first frame after the stop must be silent.
  step(after, 2);
  size_t first = 0, end = 0;
  soundingRange(after, first, end);
  EXPECT_EQ(end, 0u);
}

TEST_F(EndToEndTest, AStartAtAQuarterSecondPlaysTheSecondHalfOnly) {
  std::vector<int16_t> samples(kRate / 2, 1000);
  // The halves differ in sign and size, so a start at the wrong place shows at once. A start at
  // 0.25 s is frame 11025, which leaves 11025 frames of -2000.
  std::fill(samples.begin() + kRate / 4, samples.end(), -2000);
  const uint32_t voice = voiceIn(group());
  ASSERT_EQ(device_->playBuffer(voice, loadedBuffer(samples, 1), false, 0.25f), 0u);
  step(heard_, 30);
  size_t first = 0, end = 0;
  soundingRange(heard_, first, end);
  EXPECT_EQ(first, 0u);
  EXPECT_EQ(end, kRate / 4);
  for (size_t frame = first; frame < end; ++frame) ASSERT_NEAR(heard_[2 * frame], -2000 / 32768.0f, 1e-6);
}

TEST_F(EndToEndTest, A3DVoiceFourUnitsAheadPlaysAtAQuarterAndNoLowerBeyondItsMaximumDistance) {
  const uint32_t voice = voice3D(group());
  device_->setVoicePosition(voice, 0, 0, 1);
  ASSERT_EQ(device_->playBuffer(voice, loadedBuffer(tone(kRate, 1, 1000, 0.5), 1, 2), true), 0u);
  const double atOne = sum(levels());
  // Guards the ratios below: without it, silence at distance 1 would make them meaningless.
  ASSERT_GT(atOne, 0.1);
  device_->setVoicePosition(voice, 0, 0, 4);
  EXPECT_NEAR(sum(levels()) / atOne, 0.25, 0.005);
  // With the range ending at 4, distance 40 must sound like distance 4, a quarter of the level at
  // 1, and not a fortieth.
  device_->setVoiceDistances(voice, 1, 4);
  device_->setVoicePosition(voice, 0, 0, 40);
  EXPECT_NEAR(sum(levels()) / atOne, 0.25, 0.005);
}

TEST_F(EndToEndTest, AVoiceOnTheRightIsHeardOnTheLeftOnceTheListenerTurnsHalfRound) {
  const uint32_t voice = voice3D(group());
  device_->setVoicePosition(voice, 4, 0, 0);
  ASSERT_EQ(device_->playBuffer(voice, loadedBuffer(tone(kRate, 1, 1000, 0.5), 1, 2), true), 0u);
  const auto ahead = levels();
  EXPECT_GT(ahead.second, 2 * ahead.first);
  // The voice stays at x = 4 and only the listener turns, so the louder channel must change sides.
  device_->setListenerOrientation(Maths::Quat4f(0, 1, 0, 0));
  const auto turned = levels();
  EXPECT_GT(turned.first, 2 * turned.second);
}

TEST_F(EndToEndTest, APitchOfAHalfLastsTwiceAsLongAtHalfTheZeroCrossings) {
  const uint32_t pitched = group();
  ASSERT_EQ(device_->setGroupEffect(pitched, 1), 0u);
  // Half pitch stretches the 11025 frames to 22050, which is 30 updates; the 40 rendered below
  // leave room for the end.
  ASSERT_EQ(device_->setGroupParameter(pitched, 0, 0, 0.5f), 0u);
  const uint32_t voice = voiceIn(pitched);
  ASSERT_EQ(device_->playBuffer(voice, loadedBuffer(tone(kRate / 4, 1, 1000, 0.5), 1), false), 0u);
  step(heard_, 40);
  EXPECT_FALSE(playing(voice));
  size_t first = 0, end = 0;
  soundingRange(heard_, first, end);
  EXPECT_NEAR(double(end - first), kRate / 2.0, 8);
  size_t crossings = 0;
  for (size_t frame = first + 1; frame < end; ++frame) {
    // Compares the signs of neighbouring left samples. A sine crosses zero twice a cycle, so 1000
    // Hz played as 500 Hz gives 1000 crossings a second.
    if ((heard_[2 * frame] < 0) != (heard_[2 * frame - 2] < 0)) ++crossings;
  }
  EXPECT_NEAR(crossings / ((end - first) / double(kRate)), 1000.0, 10.0);
}

TEST_F(EndToEndTest, ABurstThroughTheHangarReverbLeavesADecayingTail) {
  std::vector<int16_t> burst = tone(kRate / 2, 1, 500, 0.5);
  // Keeps 2205 frames, 50 ms, of tone and silences the rest of the half second.
  std::fill(burst.begin() + kRate / 20, burst.end(), 0);
  const auto tail = [&](bool reverb) {
    const uint32_t crowd = group();
    if (reverb) {
      EXPECT_EQ(device_->setGroupEffect(crowd, 106), 0u);
      EXPECT_EQ(device_->setGroupParameter(crowd, 1, 0, 10u), 0u);
    }
    const uint32_t voice = voiceIn(crowd);
    EXPECT_EQ(device_->playBuffer(voice, loadedBuffer(burst, 1), false), 0u);
    std::vector<float> frames;
    step(frames, 60);
    // Ends the voice so that its sound cannot leak into the next call's recording.
    device_->destroyVoice(voice);
    // The windows are 100 to 200 ms and 700 to 800 ms. Both lie after the burst, and the second
    // also lies after the buffer's end, so a dry voice gives exactly 0 in both.
    return std::pair<double, double>{rms(frames, 0, kRate / 10, kRate / 10), rms(frames, 0, kRate * 7 / 10, kRate / 10)};
  };
  const auto dry = tail(false);
  EXPECT_EQ(dry.first + dry.second, 0.0);
  const auto wet = tail(true);
  EXPECT_GT(wet.first, 0.005);
  EXPECT_GT(wet.second, 0.0005);
  EXPECT_LT(wet.second, wet.first);
}

TEST_F(EndToEndTest, AClickEchoesInEachChannelAtItsOwnDelayAtTheWetShareOfItsLevel) {
  constexpr size_t kClick = 100;
  constexpr float kLevel = 0.5f;
  std::vector<int16_t> click(kRate / 2, 0);
  // 16384 / 32768 is 0.5, the value of kLevel, so the expected levels need no rounding.
  click[kClick] = 16384;
  struct Case {
    float left, right;  // ms
    uint32_t pan;
    float wet;  // percent
  };
  const Case cases[] = {{100, 150, 0, 100}, {150, 100, 0, 100}, {100, 150, 1, 100}, {150, 100, 1, 100},
                        {100, 150, 0, 50},  {150, 100, 1, 25}};
  for (const Case& test : cases) {
    SCOPED_TRACE(testing::Message() << test.left << "/" << test.right << " ms, pan " << test.pan << ", wet "
                                    << test.wet);
    const uint32_t crowd = group();
    ASSERT_EQ(device_->setGroupEffect(crowd, 103), 0u);
    ASSERT_EQ(device_->setGroupParameter(crowd, 100, 0, test.wet), 0u);
    ASSERT_EQ(device_->setGroupParameter(crowd, 102, 0, 0.0f), 0u);  // no feedback: one echo each
    ASSERT_EQ(device_->setGroupParameter(crowd, 117, 0, test.left), 0u);
    ASSERT_EQ(device_->setGroupParameter(crowd, 118, 0, test.right), 0u);
    ASSERT_EQ(device_->setGroupParameter(crowd, 120, 0, test.pan), 0u);
    const uint32_t voice = voiceIn(crowd);
    ASSERT_EQ(device_->playBuffer(voice, loadedBuffer(click, 1), false), 0u);
    std::vector<float> frames;
    // 14700 frames, well past the latest echo at frame 6715.
    step(frames, 20);
    device_->destroyVoice(voice);
    const float wet = test.wet / 100;
    // A pan of 1 swaps the delays: with 150 and 100 ms, the left channel echoes after 100 ms and
    // the right after 150.
    const float delays[2] = {test.pan ? test.right : test.left, test.pan ? test.left : test.right};
    for (int channel = 0; channel < 2; ++channel) {
      // 100 ms is 4410 frames, which puts the echo at frame 4510. At 25 percent wet, the click
      // keeps 0.375 and the echo has 0.125.
      const size_t echo = kClick + static_cast<size_t>(delays[channel] * kRate / 1000);
      for (size_t frame = 0; frame < frames.size() / 2; ++frame) {
        const float expected = frame == kClick ? (1 - wet) * kLevel : frame == echo ? wet * kLevel : 0.0f;
        ASSERT_NEAR(frames[2 * frame + channel], expected, 1e-5) << "channel " << channel << ", frame " << frame;
      }
    }
  }
}

TEST_F(EndToEndTest, AStreamRendersTheSamplesOfItsWholeBufferAndStopsWithinAnUpdateOfItsEnd) {
  const std::vector<int16_t> samples = tone(3 * kRate, 1, 440, 0.5);
  const uint32_t whole = voiceIn(group());
  ASSERT_EQ(device_->playBuffer(whole, loadedBuffer(samples, 1), false), 0u);
  std::vector<float> fromBuffer;
  // The 132300 frames fill 180 updates. Two more show that the voice ends, so it cannot mix into
  // the stream's recording.
  step(fromBuffer, 182);
  ASSERT_FALSE(playing(whole));

  // Kept in the fixture, because the sample reads these bytes for as long as the stream plays.
  wavs_.push_back(wavBytes(1, samples));
  ComponentRef<AudioData::Sample> sample = sampleOf(wavs_.back());
  uint32_t stream = 0;
  ASSERT_EQ(device_->createStream(sample.get(), 8820, &stream), 0u);
  const uint32_t voice = voiceIn(group());
  ASSERT_EQ(device_->playStream(voice, stream, false), 0u);
  std::vector<float> streamed;
  step(streamed, 180);  // the data ends with the frames of the 180th update
  EXPECT_TRUE(playing(voice));
  step(streamed, 1);
  EXPECT_FALSE(playing(voice));
  step(streamed, 1);
  // Both recordings are 182 updates long, so the comparison also requires silence after the
  // stream's data ends.
  ASSERT_EQ(streamed.size(), fromBuffer.size());
  for (size_t at = 0; at < streamed.size(); ++at) ASSERT_NEAR(streamed[at], fromBuffer[at], 1e-5) << at / 2;
}

}  // namespace
}  // namespace SoundDriverTesting
