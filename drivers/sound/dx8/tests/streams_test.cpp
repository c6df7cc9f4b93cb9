// Streams heard through the loopback device: halves filled from PCM samples and converters, with and
// without looping, the fill rules of the two plays, duplicates, positions, the end of a stream, and every
// frame heard once and in order whatever the time between updates.
#include <functional>
#include <string>

#include "sound_driver_testing.h"

namespace SoundDriverTesting {
namespace {

constexpr uint32_t kStreamBytes = 8820;
constexpr uint32_t kHalfFrames = kStreamBytes / 4;  // of 16-bit mono

class StreamsTest : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    openDevice();
  }
  // Frames that tell their place: frame k holds k + 1.
  static std::vector<int16_t> ramp(uint32_t frames) {
    std::vector<int16_t> samples(frames);
    for (uint32_t frame = 0; frame < frames; ++frame) samples[frame] = static_cast<int16_t>(frame % 30000 + 1);
    return samples;
  }
  uint32_t streamOf(const std::vector<int16_t>& samples, uint32_t bytes = kStreamBytes) {
    wavs_.push_back(wavBytes(1, samples));
    ComponentRef<AudioData::Sample> sample = sampleOf(wavs_.back());
    uint32_t handle = 0;
    EXPECT_EQ(device_->createStream(sample.get(), bytes, &handle), 0u);
    return handle;
  }
  bool playing(uint32_t voice) {
    bool flag = false;
    device_->isPlaying(voice, &flag);
    return flag;
  }
  // The first heard frame in the sample's own units.
  static int firstValue(const std::vector<float>& frames) { return static_cast<int>(std::lround(frames[0] * 32768)); }
  // Checks that frame k of what was heard is frame (start + k) mod period of the samples, for `count` frames.
  static void expectSamples(const std::vector<float>& heard, const std::vector<int16_t>& samples, size_t count,
                            size_t start = 0) {
    for (size_t frame = 0; frame < count; ++frame) {
      ASSERT_EQ(heard[2 * frame], samples[(start + frame) % samples.size()] / 32768.0f) << frame;
    }
  }
  // Updates, each followed by the frames that pass until the next, until `total` frames are heard.
  template <class NextStep>
  void stepUntil(std::vector<float>& heard, size_t total, NextStep nextStep) {
    while (heard.size() / 2 < total) {
      const uint32_t frames = static_cast<uint32_t>(std::min<size_t>(nextStep(), total - heard.size() / 2));
      ASSERT_TRUE(device_->update());
      const size_t at = heard.size();
      heard.resize(at + 2 * size_t{frames});
      ASSERT_EQ(DSound::renderLoopback(sound_, heard.data() + at, frames), DS_OK);
    }
  }
  // The first heard frame that is not `expected(frame)` in both channels, or the number of frames heard.
  template <class Expected>
  static size_t firstWrongFrame(const std::vector<float>& heard, Expected expected) {
    for (size_t frame = 0; frame < heard.size() / 2; ++frame) {
      const float value = expected(frame) / 32768.0f;
      if (heard[2 * frame] != value || heard[2 * frame + 1] != value) return frame;
    }
    return heard.size() / 2;
  }
  std::vector<float> heard_;
};

// Frames that carry their own number: frame k holds k mod 32768.
std::vector<int16_t> numbered(uint32_t frames) {
  std::vector<int16_t> samples(frames);
  for (uint32_t frame = 0; frame < frames; ++frame) samples[frame] = static_cast<int16_t>(frame % 32768);
  return samples;
}

// The frames between updates at `rate` updates a second, rounded so that they add up to the rate's time; the
// first update after the start falls just before the cursor enters the second half, so that the next comes
// as late in that half as the rate allows.
struct SteadySteps {
  uint32_t rate;
  uint64_t updates = 0;
  uint32_t operator()() {
    const uint64_t k = updates++;
    const uint32_t first = (kHalfFrames - 1) % (kRate / rate);
    if (k == 0) return first == 0 ? kRate / rate : first;
    return static_cast<uint32_t>(k * kRate / rate - (k - 1) * kRate / rate);
  }
};

// Frame times from 5 to 50 ms, the most a stream of 100 ms may wait for its service, drawn from a fixed seed.
struct JitteredSteps {
  uint32_t state = 12345;
  uint32_t operator()() {
    state = state * 1103515245u + 12345u;
    return kRate / 200 + (state >> 8) % (kRate / 20 - kRate / 200 + 1);
  }
};

TEST_F(StreamsTest, AStreamLongerThanItsDataPlaysTheDataOnceAndStopsAfterIt) {
  const std::vector<int16_t> samples = ramp(1500);  // 3000 bytes
  const uint32_t stream = streamOf(samples);
  const uint32_t voice = voiceIn(group());
  ASSERT_EQ(device_->playStream(voice, stream, false), 0u);
  EXPECT_EQ(device_->statistic(Audio::kDriverBufferBytes), int32_t{kStreamBytes});
  step(heard_, 3);
  EXPECT_TRUE(playing(voice));
  expectSamples(heard_, samples, samples.size());
  for (size_t frame = samples.size(); frame < heard_.size() / 2; ++frame) ASSERT_EQ(heard_[2 * frame], 0.0f) << frame;
  step(heard_, 1);
  EXPECT_FALSE(playing(voice));
  EXPECT_EQ(device_->statistic(Audio::kVoicesPlaying), 0);
  EXPECT_EQ(device_->statistic(Audio::kPlayingBytes), 0);
  EXPECT_EQ(device_->voicePosition(voice), 0.0f);
  // Reset by its end, the stream plays from the start again.
  std::vector<float> again;
  ASSERT_EQ(device_->playStream(voice, stream, false), 0u);
  step(again, 3);
  expectSamples(again, samples, samples.size());
}

TEST_F(StreamsTest, ALoopingStreamWrapsWithoutAGap) {
  // Made, the stream's first half holds its data and silence; played looping, it holds the data twice over.
  const std::vector<int16_t> samples = ramp(1500);
  const uint32_t voice = voiceIn(group());
  ASSERT_EQ(device_->playStream(voice, streamOf(samples), true), 0u);
  step(heard_, 12);
  expectSamples(heard_, samples, heard_.size() / 2);
  EXPECT_TRUE(playing(voice));
  // Restarted looping from the end of its data, it wraps to the start at once.
  const uint32_t stream = streamOf(samples);
  device_->stopVoice(voice);
  std::vector<float> restarted;
  ASSERT_EQ(device_->restartStream(voice, stream, true, 0), 0u);
  step(restarted, 12);
  expectSamples(restarted, samples, restarted.size() / 2);
}

TEST_F(StreamsTest, PlayKeepsAFilledFirstHalfAndRestartFillsItFromTheReadPosition) {
  const std::vector<int16_t> samples = ramp(20000);
  const uint32_t played = voiceIn(group());
  ASSERT_EQ(device_->playStream(played, streamOf(samples), false), 0u);
  step(heard_, 1);
  EXPECT_EQ(firstValue(heard_), 1);
  device_->stopVoice(played);

  std::vector<float> restarted;
  const uint32_t voice = voiceIn(group());
  ASSERT_EQ(device_->restartStream(voice, streamOf(samples), false, 0), 0u);
  step(restarted, 4);
  expectSamples(restarted, samples, restarted.size() / 2, kHalfFrames);
}

TEST_F(StreamsTest, NoServiceBeforeTheVoiceStarts) {
  const std::vector<int16_t> samples = ramp(20000);
  const uint32_t stream = streamOf(samples);
  DSound::injectResult(DSound::Injected::AcquireResources, DSERR_ALLOCATED, 2);
  ASSERT_EQ(device_->playStream(voiceIn(group()), stream, false), 0u);
  device_->update();
  EXPECT_EQ(device_->statistic(Audio::kFailedStarts), 1);
  // The read position is still the end of the first half: nothing was filled meanwhile.
  ASSERT_EQ(device_->restartStream(voiceIn(group()), stream, false, 0), 0u);
  step(heard_, 1);
  EXPECT_EQ(firstValue(heard_), int{kHalfFrames} + 1);
}

TEST_F(StreamsTest, ADuplicateStartsFromTheBeginningWhereverItsSourceIs) {
  const std::vector<int16_t> samples = ramp(20000);
  const uint32_t stream = streamOf(samples);
  ASSERT_EQ(device_->restartStream(voiceIn(group()), stream, false, 0), 0u);
  step(heard_, 8);
  uint32_t copy = 0;
  ASSERT_EQ(device_->duplicateStream(stream, &copy), 0u);
  EXPECT_EQ(device_->statistic(Audio::kDriverBufferBytes), int32_t{2 * kStreamBytes});
  std::vector<float> duplicated;
  ASSERT_EQ(device_->playStream(voiceIn(group()), copy, false), 0u);
  device_->stopVoice(1);
  step(duplicated, 6);
  expectSamples(duplicated, samples, duplicated.size() / 2);
}

TEST_F(StreamsTest, AStreamVoiceIsAtTheSecondsOfDataPlayed) {
  const uint32_t voice = voiceIn(group());
  ASSERT_EQ(device_->playStream(voice, streamOf(ramp(20000)), false), 0u);
  EXPECT_EQ(device_->voicePosition(voice), 0.0f);
  step(heard_, 7);
  EXPECT_NEAR(device_->voicePosition(voice), 7 * 735 / 44100.0, 1e-6);
}

TEST_F(StreamsTest, ConvertedDataStreamsAndADuplicateOpensItsOwnConverter) {
  registerTestCodec();
  testCodecState().outputSize = 100000;
  std::vector<unsigned char> memory(64);
  ComponentRef<AudioData::Sample> coded = testCodedSample(memory);
  uint32_t stream = 0;
  ASSERT_EQ(device_->createStream(coded.get(), kStreamBytes, &stream), 0u);
  ASSERT_EQ(device_->playStream(voiceIn(group()), stream, false), 0u);
  step(heard_, 10);
  const auto patternFrame = [](size_t frame) {
    return static_cast<int16_t>(patternByte(unsigned(2 * frame)) | patternByte(unsigned(2 * frame + 1)) << 8);
  };
  for (size_t frame = 0; frame < heard_.size() / 2; ++frame) {
    ASSERT_EQ(heard_[2 * frame], patternFrame(frame) / 32768.0f) << frame;
  }
  uint32_t copy = 0;
  ASSERT_EQ(device_->duplicateStream(stream, &copy), 0u);
  std::vector<float> duplicated;
  ASSERT_EQ(device_->playStream(voiceIn(group()), copy, false), 0u);
  device_->stopVoice(1);
  step(duplicated, 4);
  for (size_t frame = 0; frame < duplicated.size() / 2; ++frame) {
    ASSERT_EQ(duplicated[2 * frame], patternFrame(frame) / 32768.0f) << frame;
  }
}

TEST_F(StreamsTest, AStreamWhoseDriverBufferIsRefusedIsNotMade) {
  wavs_.push_back(wavBytes(1, ramp(1500)));
  ComponentRef<AudioData::Sample> sample = sampleOf(wavs_.back());
  uint32_t handle = 77;
  EXPECT_EQ(device_->createStream(sample.get(), 2, &handle), Audio::kFailure);
  EXPECT_EQ(handle, 77u);
  EXPECT_TRUE(log_->has("Could not create DirectSoundBuffer : An invalid parameter"));
  EXPECT_EQ(device_->statistic(Audio::kDriverBufferBytes), 0);
  EXPECT_EQ(streamOf(ramp(1500)), 1u);
}

struct Schedule {
  std::string name;
  std::function<uint32_t()> steps;
};

std::vector<Schedule> schedules() {
  std::vector<Schedule> all;
  for (uint32_t rate : {20u, 25u, 30u, 40u, 50u, 60u}) {
    all.push_back({std::to_string(rate) + " updates a second", SteadySteps{rate}});
  }
  all.push_back({"jittered", JitteredSteps{}});
  return all;
}

TEST_F(StreamsTest, EveryFramePlaysOnceAndInOrderAtAnyUpdateRate) {
  // Refilled only once the cursor has entered the other half, late in that half, the data must still be
  // what plays.
  const std::vector<int16_t> samples = numbered(66150);  // 1.5 s
  const uint32_t stream = streamOf(samples);
  const auto expected = [&](size_t frame) { return frame < samples.size() ? samples[frame] : 0; };
  const size_t total = samples.size() + kRate / 4;
  for (Schedule& schedule : schedules()) {
    SCOPED_TRACE(schedule.name);
    const uint32_t voice = voiceIn(group());
    ASSERT_EQ(device_->playStream(voice, stream, false), 0u);
    std::vector<float> heard;
    stepUntil(heard, total, schedule.steps);
    EXPECT_EQ(firstWrongFrame(heard, expected), total);
    EXPECT_FALSE(playing(voice));
  }
}

TEST_F(StreamsTest, ALoopingStreamPlaysItsFramesInOrderAtAnyUpdateRate) {
  const std::vector<int16_t> samples = numbered(20011);
  const auto expected = [&](size_t frame) { return samples[frame % samples.size()]; };
  const size_t total = 2 * kRate;
  for (Schedule& schedule : schedules()) {
    SCOPED_TRACE(schedule.name);
    const uint32_t voice = voiceIn(group());
    ASSERT_EQ(device_->playStream(voice, streamOf(samples), true), 0u);
    std::vector<float> heard;
    stepUntil(heard, total, schedule.steps);
    EXPECT_EQ(firstWrongFrame(heard, expected), total);
    EXPECT_TRUE(playing(voice));
    device_->stopVoice(voice);
  }
}

}  // namespace
}  // namespace SoundDriverTesting
