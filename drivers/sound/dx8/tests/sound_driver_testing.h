// For the tests of the DirectSound 8 sound driver: the driver found through jdevices, devices opened on
// the layer's loopback device, the driver's log lines, audio-data samples of WAV bytes, and a test codec
// that "decodes" a sample of its own code type into a known byte pattern.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "audio/device.h"
#include "audio/driver.h"
#include "oswin32/os_window.h"
#include "dsound/test_face.h"
#include "jaudiodata/codec.h"
#include "jaudiodata/component_ref.h"
#include "jaudiodata/converter.h"
#include "jaudiodata/location.h"
#include "jaudiodata/manager.h"
#include "jaudiodata/results.h"
#include "jaudiodata/sample.h"
#include "jcom/class_factory_base.h"
#include "jcom/com_object.h"
#include "jdevices/driver_manager.h"
#include "jutils/log.h"

namespace SoundDriverTesting {

using AudioData::ComponentRef;

// Used for the samples and the loopback profile alike, so one frame of a sample at normal pitch is
// one rendered frame.
constexpr uint32_t kRate = 44100;
// Frames of one update at 60 updates a second.
constexpr uint32_t kUpdateFrames = 735;

// Stands in for the error logger during a test, so the test can search what the driver reported.
class LogLines : public Utils::Logger {
 public:
  void print(Utils::MessageClass, const char* format, va_list args) override {
    // vsnprintf cuts a longer line at 1023 characters and still ends it with a null.
    char text[1024];
    vsnprintf(text, sizeof text, format, args);
    lines.push_back(text);
  }
  // Matches any part of a line, so tests need not repeat the whole wording.
  bool has(const std::string& part) const {
    for (const std::string& line : lines) {
      if (line.find(part) != std::string::npos) return true;
    }
    return false;
  }
  std::vector<std::string> lines;
};

template <class Interface>
ComponentRef<Interface> make(const Com::UUID& classId) {
  ComponentRef<Interface> made;
  // Only EXPECT is possible here, since ASSERT cannot be used in a function that returns a value.
  // A failure is recorded and the reference comes back empty.
  EXPECT_EQ(AudioData::createComponent(classId, AudioData::kLibraryName, made), Com::kOk);
  return made;
}

// Low byte first, as RIFF requires: 0x1234 becomes 34 12. Bits above the lower 16 are dropped.
inline void put16(std::vector<unsigned char>& bytes, uint32_t value) {
  bytes.push_back(static_cast<unsigned char>(value));
  bytes.push_back(static_cast<unsigned char>(value >> 8));
}

// Low half first, so 44100, or 0xAC44, becomes 44 AC 00 00.
inline void put32(std::vector<unsigned char>& bytes, uint32_t value) {
  put16(bytes, value & 0xFFFF);
  put16(bytes, value >> 16);
}

// Copies exactly four characters without the terminator, so shorter tags need padding, as in "fmt
// ".
inline void putTag(std::vector<unsigned char>& bytes, const char* tag) { bytes.insert(bytes.end(), tag, tag + 4); }

// A RIFF/WAVE file of 16-bit PCM frames.
inline std::vector<unsigned char> wavBytes(uint16_t channels, const std::vector<int16_t>& samples,
                                           uint32_t rate = kRate) {
  // samples holds the values of all channels interleaved, so its size already includes the channel
  // count.
  const uint32_t dataSize = static_cast<uint32_t>(samples.size() * 2);
  std::vector<unsigned char> bytes;
  putTag(bytes, "RIFF");
  // The RIFF size leaves out its own 8 bytes: the header is 44 bytes in all, so 36 of them and the
  // data remain.
  put32(bytes, 36 + dataSize);
  putTag(bytes, "WAVE");
  putTag(bytes, "fmt ");
  put32(bytes, 16);
  // 1 is the WAVE code for PCM, whose format chunk is the 16 bytes given above.
  put16(bytes, 1);
  put16(bytes, channels);
  put32(bytes, rate);
  // Bytes a second, then bytes a frame: stereo at 44100 gives 176400 and 4.
  put32(bytes, rate * channels * 2);
  put16(bytes, channels * 2);
  put16(bytes, 16);
  putTag(bytes, "data");
  put32(bytes, dataSize);
  for (int16_t sample : samples) put16(bytes, static_cast<uint16_t>(sample));
  return bytes;
}

// A read-only sample over the bytes, which must outlive it.
inline ComponentRef<AudioData::Sample> sampleOf(std::vector<unsigned char>& bytes) {
  ComponentRef<AudioData::AudioDataLocation> location =
      make<AudioData::AudioDataLocation>(AudioData::kLocationClassId);
  location->setMemory(bytes.data(), static_cast<unsigned>(bytes.size()));
  ComponentRef<AudioData::Sample> sample = make<AudioData::Sample>(AudioData::kSampleClassId);
  EXPECT_EQ(sample->setLocation(location.get()), Com::kOk);
  return sample;
}

// A sine of `hertz` at `amplitude` in every channel.
inline std::vector<int16_t> tone(uint32_t frames, uint16_t channels, double hertz, double amplitude) {
  std::vector<int16_t> samples(size_t{frames} * channels);
  for (uint32_t frame = 0; frame < frames; ++frame) {
    // The phase comes from the frame's index rather than a running sum, so long tones do not
    // drift. An amplitude of up to 1 stays within 16 bits.
    const double value = amplitude * std::sin(2 * M_PI * hertz * frame / kRate);
    for (uint16_t channel = 0; channel < channels; ++channel) {
      samples[size_t{frame} * channels + channel] = static_cast<int16_t>(std::lround(value * 32767));
    }
  }
  return samples;
}

// The test codec's code type, its output size, and what its streams did.
constexpr unsigned kTestCode = 0x7E57;
// The factory and the manager are both given this ID; it is how the manager gets from its list of
// codecs to an instance.
constexpr Com::UUID kTestCodecClassId{0x5E5DA1A0, 0x1D2C, 0x4B7E, {0x8A, 0x11, 0x6E, 0x2F, 0x90, 0x3C, 0x44, 0x01}};

// Tests never hold the codec or its streams, which the manager and driver create, so they set the
// output size and read the call count through this shared state.
struct TestCodecState {
  unsigned outputSize = 100000;
  unsigned converts = 0;
};

inline TestCodecState& testCodecState() {
  // A static inside an inline function is one object for the whole program, even when several test
  // files include this header.
  static TestCodecState state;
  return state;
}

// Repeats every 251 bytes. As 251 is prime, neither 10000 nor 32768 is a multiple of it, so a
// piece copied to the wrong place does not match.
inline unsigned char patternByte(unsigned at) { return static_cast<unsigned char>(at * 7 % 251); }

// Invents its output from its position alone. It has no header, and finish has nothing to add.
class TestCodecStream : public Com::ComObject<AudioData::CodecStream> {
 public:
  unsigned headerSize() override { return 0; }
  Com::Result finish(void*) override { return Com::kOk; }
  unsigned outputSize() override { return testCodecState().outputSize; }
  bool hasMore() override { return position_ < testCodecState().outputSize; }
  // Up to 10000 bytes a call.
  Com::Result convert(void* buffer, unsigned size, unsigned* produced) override {
    ++testCodecState().converts;
    // Takes the least of the room offered, 10000 and what is left. For 100000 bytes and enough
    // room, ten calls return 10000 each and hasMore then turns false.
    const unsigned count = std::min({size, 10000u, testCodecState().outputSize - position_});
    for (unsigned i = 0; i < count; ++i) static_cast<unsigned char*>(buffer)[i] = patternByte(position_ + i);
    position_ += count;
    *produced = count;
    return Com::kOk;
  }

 private:
  unsigned position_ = 0;
};

class TestCodec : public Com::ComObject<AudioData::Codec> {
 public:
  Com::Result placeholder() override { return AudioData::kNotImplemented; }
  // Takes only kTestCode to PCM. On success it also fills in the destination, from which the
  // driver learns the layout of the decoded data.
  Com::Result accept(AudioData::Format* source, AudioData::Format* destination) override {
    if (source->codeType() != kTestCode || destination->codeType() != AudioData::kPcmCode) {
      return AudioData::kNoCodecConverts;
    }
    destination->setChannels(1);
    destination->setBitsPerSample(16);
    // One channel of 16 bits is 2 bytes a frame, and 44100 * 16 gives 705600 bits a second.
    destination->setBlockAlign(2);
    destination->setBitRate(kRate * 16);
    destination->setDataOffset(0);
    return Com::kOk;
  }
  // Refuses every location, so this codec does not claim the WAV bytes that other tests load.
  Com::Result readFormat(AudioData::AudioDataLocation*, AudioData::Format*, unsigned*) override {
    return AudioData::kNoCodecReadsFormat;
  }
  // Each call gives a new stream that starts at position 0; the sample and format are not looked
  // at.
  Com::Result openStream(AudioData::Sample*, AudioData::Format*, AudioData::CodecStream** stream) override {
    *stream = new TestCodecStream;
    return Com::kOk;
  }
};

// Files the test codec with the manager once.
inline void registerTestCodec() {
  // The initializer runs once in a process, whichever test comes first. The result is kept, so a
  // failed registration fails every later test that asks for it too.
  static const bool registered = [] {
    Com::ClassFactory* factory = new Com::NonAggregatableClassFactory<TestCodec>;
    Com::FactoryManager::addClassFactory(kTestCodecClassId, factory);
    // Gives up this function's own reference once the factory has been handed over.
    factory->release();
    // Comes after the factory is filed, because addCodec receives only the class ID.
    return make<AudioData::Manager>(AudioData::kManagerClassId)->addCodec(kTestCodecClassId, nullptr) == Com::kOk;
  }();
  ASSERT_TRUE(registered);
}

// An empty writable sample whose format is of the test codec's code type.
inline ComponentRef<AudioData::Sample> testCodedSample(std::vector<unsigned char>& memory) {
  ComponentRef<AudioData::AudioDataLocation> location =
      make<AudioData::AudioDataLocation>(AudioData::kLocationClassId);
  location->setMemory(memory.data(), static_cast<unsigned>(memory.size()));
  ComponentRef<AudioData::Format> format = make<AudioData::Format>(AudioData::kFormatClassId);
  format->setCodeType(kTestCode);
  ComponentRef<AudioData::Sample> sample = make<AudioData::Sample>(AudioData::kSampleClassId);
  // create pairs the location with a ready format, where sampleOf gives setLocation bytes that
  // carry their own header.
  EXPECT_EQ(sample->create(location.get(), format.get()), Com::kOk);
  return sample;
}

// Sets up the loopback layer, finds the driver and creates a device, but leaves opening it to
// openDevice so that tests can choose their own parameters.
class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before the driver is looked up, so the driver finds these two devices and this rate.
    DSound::setProfile({{{"A", "a", false}, {"BC", "bc", false}}, true, kRate});
    J::Driver* found = J::DriverManager::lookup("Sound", "DX8");
    ASSERT_NE(found, nullptr);
    device_ = static_cast<Audio::Driver*>(found)->createDevice();
    ASSERT_TRUE(device_);
    // The logger belongs to the whole process, so the old one is kept for TearDown to put back.
    saved_ = Utils::Log::theLog()->logger(Utils::MessageClass::Error);
    Utils::Log::theLog()->setLogger(Utils::MessageClass::Error, log_);
  }
  void TearDown() override {
    // The device goes first: while it closes, its errors still reach log_ and the layer still has
    // the profile it was opened with.
    device_ = nullptr;
    Utils::Log::theLog()->setLogger(Utils::MessageClass::Error, saved_);
    // Recording, injections and the profile are shared by all tests in the process, so they are
    // cleared for the next one.
    DSound::stopRecording();
    DSound::clearRecord();
    DSound::clearInjections();
    DSound::resetProfile();
  }

  Audio::OpenParameters parameters(uint32_t level = 0) {
    Audio::OpenParameters block{};
    // An arbitrary non-null value that stands for a window.
    block.nativeWindow = reinterpret_cast<HWND>(0x1000);
    block.cooperativeLevel = level;
    return block;
  }
  bool open(Audio::OpenParameters block, Draw::OSWindow* window = nullptr) {
    // The request points at this function's own copy of the parameters, which lasts until open
    // returns.
    return device_->open(Audio::OpenRequest{sizeof block, &block}, window);
  }
  void openDevice() {
    ASSERT_TRUE(open(parameters()));
    // Checked first because back on an empty list is undefined.
    ASSERT_FALSE(DSound::liveDevices().empty());
    sound_ = DSound::liveDevices().back();
  }

  // A buffer of kind 0 loaded with 16-bit PCM frames.
  uint32_t loadedBuffer(const std::vector<int16_t>& samples, uint16_t channels, uint32_t kind = 0) {
    // The bytes go into the fixture before the sample is made, since the sample points at them and
    // does not own them.
    wavs_.push_back(wavBytes(channels, samples));
    ComponentRef<AudioData::Sample> sample = sampleOf(wavs_.back());
    uint32_t handle = 0;
    EXPECT_EQ(device_->createBuffer(kind, &handle), 0u);
    EXPECT_EQ(device_->loadBuffer(sample.get(), handle), 0u);
    return handle;
  }
  uint32_t voiceIn(uint32_t group, float volume = 0.0f) {
    uint32_t handle = 0;
    EXPECT_EQ(device_->createVoice(group, volume, &handle), 0u);
    return handle;
  }
  uint32_t group(float volume = 0.0f) {
    uint32_t handle = 0;
    EXPECT_EQ(device_->createGroup(volume, 0, 0, 0, 0, &handle), 0u);
    return handle;
  }

  // Renders one update's frames after an update, appending them to `heard`.
  void step(std::vector<float>& heard, uint32_t updates = 1) {
    for (uint32_t i = 0; i < updates; ++i) {
      // Updating comes first, because this is when the driver passes on what the test asked for;
      // the frames rendered next then show it.
      EXPECT_TRUE(device_->update());
      const size_t at = heard.size();
      heard.resize(at + 2 * kUpdateFrames);
      // The address is taken after the resize, which may have moved the data. Each update adds
      // 1470 floats, two for each frame.
      ASSERT_EQ(DSound::renderLoopback(sound_, heard.data() + at, kUpdateFrames), DS_OK);
    }
  }

  // Keeps the order in which the calls were made.
  std::vector<std::string> recordedMatching(const std::string& part) {
    std::vector<std::string> found;
    for (const std::string& line : DSound::recordedCalls()) {
      if (line.find(part) != std::string::npos) found.push_back(line);
    }
    return found;
  }

  Utils::Ref<Audio::Device> device_;
  // Borrowed from the layer without a reference, so it is valid only while device_ is open.
  IDirectSound8* sound_ = nullptr;
  Utils::Ref<LogLines> log_{new LogLines};
  Utils::Ref<Utils::Logger> saved_;
  // Holds the bytes that samples point at. Growing the outer vector moves the inner ones, but
  // their storage stays where it is, so earlier pointers remain valid.
  std::vector<std::vector<unsigned char>> wavs_;
};

// Works on interleaved stereo, where channel is 0 for left and 1 for right. The caller must give a
// count above 0 and a range that lies inside the frames.
inline double rms(const std::vector<float>& frames, int channel, size_t first, size_t count) {
  double sum = 0;
  for (size_t frame = first; frame < first + count; ++frame) {
    sum += double(frames[2 * frame + channel]) * frames[2 * frame + channel];
  }
  return std::sqrt(sum / double(count));
}

// The first and one past the last frame that is not silent.
inline void soundingRange(const std::vector<float>& frames, size_t& first, size_t& end) {
  const size_t total = frames.size() / 2;
  // Silence leaves first at the total and end at 0, so callers test end for 0 and subtract only
  // when something sounded.
  first = total;
  end = 0;
  for (size_t frame = 0; frame < total; ++frame) {
    // One step of a 16-bit sample is about 0.00003, well above this limit, so even the quietest
    // sample at full volume counts. Silent gaps between sounding frames stay inside the range.
    if (std::fabs(frames[2 * frame]) > 1e-6f || std::fabs(frames[2 * frame + 1]) > 1e-6f) {
      if (first == total) first = frame;
      end = frame + 1;
    }
  }
}

}  // namespace SoundDriverTesting
