// Voices heard end to end: the driver over the sound layer, rendered through the loopback device one update
// at a time.
#include "sound_driver_testing.h"

namespace SoundDriverTesting {
namespace {

class EndToEndTest : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    openDevice();
  }
  std::vector<float> heard_;
};

TEST_F(EndToEndTest, AMonoToneSoundsInBothChannelsAtTheSumOfItsVolumes) {
  const std::vector<int16_t> samples = tone(kRate / 2, 1, 1000, 0.5);
  const uint32_t buffer = loadedBuffer(samples, 1);
  device_->setMasterVolume(-6);
  const uint32_t voice = voiceIn(group(-3), -3);
  ASSERT_EQ(device_->playBuffer(voice, buffer, false), 0u);
  // Nothing sounds before the update that starts the voice.
  std::vector<float> before(2 * kUpdateFrames);
  ASSERT_EQ(DSound::renderLoopback(sound_, before.data(), kUpdateFrames), DS_OK);
  size_t first = 0, end = 0;
  soundingRange(before, first, end);
  EXPECT_EQ(end, 0u);

  step(heard_, 45);
  soundingRange(heard_, first, end);
  EXPECT_LE(first, 1u);  // the tone's first sample is 0
  EXPECT_NEAR(double(end - first), kRate / 2.0, kUpdateFrames);
  double sourceSum = 0;
  for (int16_t sample : samples) sourceSum += (sample / 32768.0) * (sample / 32768.0);
  const double sourceRms = std::sqrt(sourceSum / samples.size());
  const double wanted = sourceRms * std::pow(10.0, -12.0 / 20);
  for (int channel : {0, 1}) EXPECT_NEAR(rms(heard_, channel, 0, kRate / 2) / wanted, 1.0, 0.01) << channel;
  bool playing = true;
  device_->isPlaying(voice, &playing);
  EXPECT_FALSE(playing);
  EXPECT_EQ(device_->statistic(Audio::kVoicesPlaying), 0);
}

TEST_F(EndToEndTest, AStereoBufferKeepsItsTwoChannelLevels) {
  std::vector<int16_t> samples = tone(kRate / 4, 2, 440, 0.8);
  for (size_t frame = 0; frame < samples.size() / 2; ++frame) samples[2 * frame + 1] /= 4;
  const uint32_t voice = voiceIn(group());
  ASSERT_EQ(device_->playBuffer(voice, loadedBuffer(samples, 2), false), 0u);
  step(heard_, 10);
  const size_t frames = 10 * kUpdateFrames;
  EXPECT_NEAR(rms(heard_, 1, 0, frames) / rms(heard_, 0, 0, frames), 0.25, 0.0025);
  EXPECT_NEAR(rms(heard_, 0, 0, frames), 0.8 / std::sqrt(2.0), 0.008);
}

TEST_F(EndToEndTest, ALoopingVoicePlaysUntilStopped) {
  const uint32_t buffer = loadedBuffer(std::vector<int16_t>(kRate / 10, 3000), 1);
  const uint32_t voice = voiceIn(group());
  ASSERT_EQ(device_->playBuffer(voice, buffer, true), 0u);
  step(heard_, 60);
  for (size_t frame = 0; frame < heard_.size() / 2; ++frame) {
    ASSERT_NEAR(heard_[2 * frame], 3000 / 32768.0f, 1e-6) << frame;
  }
  device_->stopVoice(voice);
  std::vector<float> after;
  step(after, 2);
  size_t first = 0, end = 0;
  soundingRange(after, first, end);
  EXPECT_EQ(end, 0u);
}

TEST_F(EndToEndTest, AStartAtAQuarterSecondPlaysTheSecondHalfOnly) {
  std::vector<int16_t> samples(kRate / 2, 1000);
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

}  // namespace
}  // namespace SoundDriverTesting
