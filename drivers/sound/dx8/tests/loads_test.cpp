// Loading buffers from audio-data samples, straight from PCM or through a converter, and copying them.
#include <unistd.h>

#include <fstream>

#include "jsys/coop.h"
#include "sound_driver_testing.h"

namespace SoundDriverTesting {
namespace {

// Tests load a buffer, then play it through the loopback device and compare the frames with the
// samples they expect, so a load is judged by what is heard and not only by its result.
class LoadsTest : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    openDevice();
    registerTestCodec();
    // The codec's state outlives each test, so the output size and the count of conversions go
    // back to their defaults here.
    testCodecState() = TestCodecState();
  }

  // Plays the buffer once from its start and renders `frames` frames of it: the left channel.
  std::vector<float> played(uint32_t buffer, uint32_t frames) {
    const uint32_t voice = voiceIn(group());
    EXPECT_EQ(device_->playBuffer(voice, buffer, false), 0u);
    // A single update starts the voice; after that, all the frames are rendered in one call.
    EXPECT_TRUE(device_->update());
    std::vector<float> stereo(2 * size_t{frames});
    EXPECT_EQ(DSound::renderLoopback(sound_, stereo.data(), frames), DS_OK);
    // Without this, the voice could still sound in a later call and be mixed into its result.
    device_->destroyVoice(voice);
    std::vector<float> left(frames);
    for (uint32_t frame = 0; frame < frames; ++frame) left[frame] = stereo[2 * frame];
    return left;
  }

  static void expectSamples(const std::vector<float>& heard, const std::vector<int16_t>& samples) {
    // The recording may be longer than the samples; frames beyond them are not checked.
    ASSERT_GE(heard.size(), samples.size());
    for (size_t i = 0; i < samples.size(); ++i) ASSERT_NEAR(heard[i], samples[i] / 32768.0f, 1e-6) << i;
  }

  static std::vector<int16_t> patternSamples(unsigned bytes) {
    std::vector<int16_t> samples(bytes / 2);
    for (unsigned i = 0; i < samples.size(); ++i) {
      // Low byte first, as in 16-bit PCM on this platform. For i = 1 the bytes are 14 and 21,
      // giving 14 + 21 * 256 = 5390.
      samples[i] = static_cast<int16_t>(patternByte(2 * i) | patternByte(2 * i + 1) << 8);
    }
    return samples;
  }
};

TEST_F(LoadsTest, APcmWaveFileLoadsThroughTheAudioData) {
  const std::vector<int16_t> samples = tone(4410, 1, 1000, 0.5);
  // The process ID keeps test processes that run at the same time from writing the same file.
  const std::string path = testing::TempDir() + "loads_test_" + std::to_string(getpid()) + ".wav";
  {
    const std::vector<unsigned char> bytes = wavBytes(1, samples);
    // The stream is a temporary, so the file is flushed and closed by the end of this statement,
    // before the sample reads it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
  }
  ComponentRef<AudioData::AudioDataLocation> location =
      make<AudioData::AudioDataLocation>(AudioData::kLocationClassId);
  location->setFile(path.c_str());
  ComponentRef<AudioData::Sample> sample = make<AudioData::Sample>(AudioData::kSampleClassId);
  ASSERT_EQ(sample->setLocation(location.get()), Com::kOk);
  // Starts true, so the check shows that the driver wrote false: PCM needs no converter.
  bool converts = true;
  EXPECT_EQ(device_->conversionFormat(sample.get(), nullptr, nullptr, &converts), 0u);
  EXPECT_FALSE(converts);
  uint32_t buffer = 0;
  device_->createBuffer(0, &buffer);
  ASSERT_EQ(device_->loadBuffer(sample.get(), buffer), 0u);
  sample.reset();
  // The file is gone before the buffer is played, and the sample was released before that.
  unlink(path.c_str());
  EXPECT_EQ(device_->statistic(Audio::kDriverBufferBytes), 8820);
  expectSamples(played(buffer, 4410), samples);
}

// The data pointer given at registration is the test's counter.
int countPoll(void* data) {
  ++*static_cast<int*>(data);
  return 0;
}

TEST_F(LoadsTest, ConvertedDataIsCopiedInPiecesWithAPollAfterEach) {
  // Only a backing for the location: the test codec makes up its output and does not read these
  // bytes.
  std::vector<unsigned char> memory(16);
  ComponentRef<AudioData::Sample> sample = testCodedSample(memory);
  AudioData::Format* format = nullptr;
  uint32_t size = 0;
  bool converts = false;
  ASSERT_EQ(device_->conversionFormat(sample.get(), &format, &size, &converts), 0u);
  EXPECT_TRUE(converts);
  EXPECT_EQ(size, 100000u);
  ASSERT_NE(format, nullptr);
  EXPECT_EQ(format->codeType(), AudioData::kPcmCode);
  EXPECT_EQ(format->fileType(), AudioData::kWavFile);
  EXPECT_EQ(format->channels(), 1u);
  // conversionFormat hands out a raw pointer, so the reference is given back by hand.
  format->release();

  uint32_t buffer = 0;
  device_->createBuffer(0, &buffer);
  int polls = 0;
  JIF_AddPollCallback(countPoll, &polls);
  const Audio::Result loaded = device_->loadBuffer(sample.get(), buffer);
  // Removed before the assertion below, which could leave the test while the callback still
  // pointed at the local counter.
  JIF_RemovePollCallback(countPoll, &polls);
  ASSERT_EQ(loaded, 0u);
  EXPECT_EQ(polls, 3);  // after 32768, 65536 and 98304 bytes; the last 1696 need none
  // Ten calls of 10000 bytes. Decoding separately into each 32768-byte piece would cut calls short
  // and take 13: four for each of the three full pieces and one for the last.
  EXPECT_EQ(testCodecState().converts, 10u);
  EXPECT_EQ(device_->statistic(Audio::kDriverBufferBytes), 100000);
  expectSamples(played(buffer, 50000), patternSamples(100000));
}

TEST_F(LoadsTest, AConverterAskingForMoreThanTheLargestBufferIsRefusedBeforeAnyDecoding) {
  std::vector<unsigned char> memory(16);
  ComponentRef<AudioData::Sample> sample = testCodedSample(memory);
  uint32_t buffer = 0;
  device_->createBuffer(0, &buffer);
  // The first size is one byte above DirectSound's limit of 0x0FFFFFFF; the second is the largest
  // unsigned value, where any rounding up would wrap.
  for (unsigned size : {0x10000000u, 0xFFFFFFFFu}) {
    testCodecState().outputSize = size;
    EXPECT_EQ(device_->loadBuffer(sample.get(), buffer), Audio::kFailure);
  }
  EXPECT_EQ(testCodecState().converts, 0u);
  EXPECT_EQ(device_->statistic(Audio::kDriverBufferBytes), 0);
}

TEST_F(LoadsTest, ASampleThatNoCodecConvertsGivesTheManagersRefusal) {
  std::vector<unsigned char> memory(16);
  ComponentRef<AudioData::AudioDataLocation> location =
      make<AudioData::AudioDataLocation>(AudioData::kLocationClassId);
  location->setMemory(memory.data(), 16);
  ComponentRef<AudioData::Format> format = make<AudioData::Format>(AudioData::kFormatClassId);
  // Any code type other than kTestCode makes the test codec refuse. The manager's own result must
  // come through unchanged, not as kFailure.
  format->setCodeType(999);
  ComponentRef<AudioData::Sample> sample = make<AudioData::Sample>(AudioData::kSampleClassId);
  ASSERT_EQ(sample->create(location.get(), format.get()), Com::kOk);
  uint32_t buffer = 0;
  device_->createBuffer(0, &buffer);
  EXPECT_EQ(device_->loadBuffer(sample.get(), buffer), static_cast<Audio::Result>(AudioData::kNoCodecConverts));
}

TEST_F(LoadsTest, CopiesAndDuplicatesTakeTheSourcesBytes) {
  const std::vector<int16_t> shortSamples(1000, 1111);
  const std::vector<int16_t> longSamples = tone(2000, 1, 700, 0.3);
  const uint32_t small = loadedBuffer(shortSamples, 1);
  const uint32_t large = loadedBuffer(longSamples, 1);
  // The destination comes first. 4000 bytes do not fit into 2000, so the copy is refused and the
  // small buffer keeps its contents.
  EXPECT_EQ(device_->copyBuffer(small, large), Audio::kFailure);
  expectSamples(played(small, 1000), shortSamples);

  uint32_t duplicate = 0;
  ASSERT_EQ(device_->duplicateBuffer(large, &duplicate), 0u);
  // Played before the large buffer is overwritten, so the test does not depend on whether the two
  // share memory.
  expectSamples(played(duplicate, 2000), longSamples);
  ASSERT_EQ(device_->copyBuffer(large, small), 0u);
  std::vector<int16_t> copied = longSamples;
  // The copy replaces the first 1000 frames, and the remaining 1000 keep the tone.
  std::copy(shortSamples.begin(), shortSamples.end(), copied.begin());
  expectSamples(played(large, 2000), copied);

  // Created but never loaded, so it has no bytes to give as a source.
  uint32_t empty = 0;
  device_->createBuffer(0, &empty);
  EXPECT_EQ(device_->duplicateBuffer(empty, &duplicate), Audio::kFailure);
  EXPECT_EQ(device_->copyBuffer(small, empty), Audio::kFailure);
}

TEST_F(LoadsTest, DriverBuffersHaveTheCapabilitiesOfTheirKind) {
  // Recording starts after SetUp has opened the device, so the list holds only the calls of these
  // three loads.
  DSound::startRecording();
  loadedBuffer(std::vector<int16_t>(100, 0), 1, 2);       // mono positional, too short for effects
  loadedBuffer(std::vector<int16_t>(44100, 0), 2, 2);     // stereo of kind 2: pan control, with effects
  loadedBuffer(std::vector<int16_t>(44100, 0), 1, 1);     // 3-D control
  // The 200-byte buffer is refused at first and made again without 0x200, the only bit that
  // differs between 0x40290 and 0x40090. The two longer buffers keep that bit. A refused request
  // takes no buffer number.
  const std::vector<std::string> expected = {
      "CreateSoundBuffer flags=0x40290 bytes=200 refused 0x887800b4",
      "buffer 1: CreateSoundBuffer flags=0x40090 bytes=200 channels=1 rate=44100 bits=16",
      "buffer 1: SetMode 2 immediate",
      "buffer 2: CreateSoundBuffer flags=0x402c0 bytes=88200 channels=2 rate=44100 bits=16",
      "buffer 3: CreateSoundBuffer flags=0x40290 bytes=88200 channels=1 rate=44100 bits=16",
  };
  EXPECT_EQ(DSound::recordedCalls(), expected);
}

}  // namespace
}  // namespace SoundDriverTesting
