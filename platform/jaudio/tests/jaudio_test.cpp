// The jaudio components loaded by name: the sound memory's room, voices timed by the game clock, contexts,
// and what they sound like through the "Sound" driver "DX8" on the sound layer's loopback device.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio/device.h"
#include "audio/driver.h"
#include "dsound/test_face.h"
#include "jaudio/device.h"
#include "jaudiodata/component_ref.h"
#include "jaudiodata/location.h"
#include "jaudiodata/results.h"
#include "jaudiodata/sample.h"
#include "jdevices/driver_manager.h"
#include "jkit_testing/config_environment.h"
#include "jkservices/game_clock.h"
#include "jsys/config.h"

namespace {

using AudioData::ComponentRef;

// Registered while the program's statics are made, before gtest runs a test; gtest takes ownership
// of the object.
const ::testing::Environment* const theConfig =
    ::testing::AddGlobalTestEnvironment(new JkitTesting::ConfigEnvironment);

constexpr uint32_t kRate = 44100;
// 44100 / 60 is exactly 735, so a rendered frame and a clock step of kFrameFrames / kRate cover
// the same time without rounding.
constexpr uint32_t kFrameFrames = 735;  // a frame at 60 frames a second

// Low byte first, as RIFF files need on any host; 0x1234 is stored as 34 12. Bits above the
// sixteenth are dropped.
void put16(std::vector<unsigned char>& bytes, uint32_t value) {
  bytes.push_back(static_cast<unsigned char>(value));
  bytes.push_back(static_cast<unsigned char>(value >> 8));
}

void put32(std::vector<unsigned char>& bytes, uint32_t value) {
  put16(bytes, value & 0xFFFF);
  put16(bytes, value >> 16);
}

// Builds a RIFF file in memory with a 44-byte header. The samples are already interleaved when
// there is more than one channel.
std::vector<unsigned char> wavBytes(uint16_t channels, const std::vector<int16_t>& samples) {
  const uint32_t dataSize = static_cast<uint32_t>(samples.size() * 2);
  std::vector<unsigned char> bytes{'R', 'I', 'F', 'F'};
  // The RIFF size leaves out its own 8 leading bytes: 4 for "WAVE", 24 for the format chunk and 8
  // for the data chunk's header make 36.
  put32(bytes, 36 + dataSize);
  for (char c : {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '}) bytes.push_back(static_cast<unsigned char>(c));
  put32(bytes, 16);
  put16(bytes, 1);
  put16(bytes, channels);
  put32(bytes, kRate);
  // Bytes a second, then bytes a frame: 88200 and 2 for mono.
  put32(bytes, kRate * channels * 2);
  put16(bytes, channels * 2);
  put16(bytes, 16);
  for (char c : {'d', 'a', 't', 'a'}) bytes.push_back(static_cast<unsigned char>(c));
  put32(bytes, dataSize);
  for (int16_t sample : samples) put16(bytes, static_cast<uint16_t>(sample));
  return bytes;
}

// `amplitude` is a fraction of full scale: 0.5 peaks near 16383, which leaves headroom so that no
// test clips.
std::vector<int16_t> tone(uint32_t frames, double hertz, double amplitude) {
  std::vector<int16_t> samples(frames);
  for (uint32_t frame = 0; frame < frames; ++frame) {
    samples[frame] = static_cast<int16_t>(std::lround(amplitude * 32767 * std::sin(2 * M_PI * hertz * frame / kRate)));
  }
  return samples;
}

template <class Interface>
ComponentRef<Interface> make(const Com::UUID& classId, const char* library) {
  // A failed creation is only recorded here and the reference is still returned, so the test goes
  // on after it.
  ComponentRef<Interface> made;
  EXPECT_EQ(AudioData::createComponent(classId, library, made), Com::kOk);
  return made;
}

// `first` and `count` are in stereo frames and are doubled here to reach the interleaved floats;
// callers must not double them again.
double rms(const std::vector<float>& frames, size_t first, size_t count) {
  double sum = 0;
  for (size_t i = 2 * first; i < 2 * (first + count); ++i) sum += double(frames[i]) * frames[i];
  return std::sqrt(sum / double(2 * count));
}

class JAudioTest : public ::testing::Test {
 protected:
  // The configuration and the sound layer's profile are set before the first component is made, so
  // the device starts with them.
  void SetUp() override {
    JIF_PutConfigNumber("JDevices.LoadDriverLibraries", 1);
    DSound::setProfile({{{"A", "a", true}}, true, kRate});
    device_ = make<Audio::Device2>(Audio::kDeviceClassId, Audio::kLibraryName);
    memory_ = make<Audio::SoundMemory2>(Audio::kSoundMemoryClassId, Audio::kLibraryName);
    // Taken right after the device is made, so the last live device is the one jaudio opened. It
    // stays null when none was opened.
    if (!DSound::liveDevices().empty()) sound_ = DSound::liveDevices().back();
  }
  // Users go before what they use: voices, then buffers, then the device and the sound memory.
  // Injections and the profile belong to the sound layer, not to the fixture, and would otherwise
  // carry over into the next test.
  void TearDown() override {
    voices2D_.clear();
    voices3D_.clear();
    buffers_.clear();
    device_.reset();
    memory_.reset();
    DSound::clearInjections();
    DSound::resetProfile();
  }

  ComponentRef<AudioData::Sample> sampleOf(const std::vector<int16_t>& samples, uint16_t channels = 1) {
    // setMemory is given a bare pointer, so the bytes stay in the fixture. When wavs_ grows, its
    // inner vectors are moved and their data stays at the same address.
    wavs_.push_back(wavBytes(channels, samples));
    ComponentRef<AudioData::AudioDataLocation> location =
        make<AudioData::AudioDataLocation>(AudioData::kLocationClassId, AudioData::kLibraryName);
    location->setMemory(wavs_.back().data(), static_cast<unsigned>(wavs_.back().size()));
    ComponentRef<AudioData::Sample> sample = make<AudioData::Sample>(AudioData::kSampleClassId, AudioData::kLibraryName);
    EXPECT_EQ(sample->setLocation(location.get()), Com::kOk);
    return sample;
  }
  // The pointer returned is borrowed: buffers_ holds the reference until TearDown. A buffer for a
  // 3D voice needs kThreeDimensional passed explicitly.
  Audio::Buffer2* loaded(const std::vector<int16_t>& samples, unsigned flags = Audio::kTwoDimensional) {
    ComponentRef<Audio::Buffer2> buffer;
    EXPECT_EQ(memory_->createBuffer(sampleOf(samples).get(), flags, buffer.out()), Com::kOk);
    EXPECT_EQ(buffer->load(), Com::kOk);
    buffers_.push_back(buffer);
    return buffer.get();
  }
  // As with buffers, the fixture keeps the reference and the test gets a borrowed pointer.
  Audio::SimpleSound2* simple(Audio::Buffer2* buffer, Audio::Context2* context = nullptr) {
    ComponentRef<Audio::SimpleSound2> voice;
    EXPECT_EQ(device_->createSound2D(buffer, context, voice.out()), Com::kOk);
    voices2D_.push_back(voice);
    return voice.get();
  }
  Audio::Sound3D2* positional(Audio::Buffer2* buffer) {
    ComponentRef<Audio::Sound3D2> voice;
    EXPECT_EQ(device_->createSound3D(buffer, nullptr, voice.out()), Com::kOk);
    voices3D_.push_back(voice);
    return voice.get();
  }
  // Returns void because ASSERT_TRUE can only leave such a function; a failed step ends tick, not
  // the calling test.
  static void tick(double seconds) { ASSERT_TRUE(JtGameClock::theGameClock().step(Utils::Time(seconds))); }
  // Frames of the device's output, one frame of the game at a time.
  std::vector<float> render(uint32_t frames) {
    // Two floats a frame, left then right.
    std::vector<float> heard(2 * kFrameFrames * frames);
    for (uint32_t i = 0; i < frames; ++i) {
      // The update comes first so that changes made since the last frame can be heard in this one.
      // The clock then moves by exactly the time rendered, which keeps the voices' positions in
      // step with the sound.
      device_->update();
      EXPECT_EQ(DSound::renderLoopback(sound_, heard.data() + 2 * kFrameFrames * i, kFrameFrames), DS_OK);
      tick(double(kFrameFrames) / kRate);
    }
    return heard;
  }

  ComponentRef<Audio::Device2> device_;
  ComponentRef<Audio::SoundMemory2> memory_;
  // The sound layer's device that jaudio plays into.
  IDirectSound8* sound_ = nullptr;
  std::vector<std::vector<unsigned char>> wavs_;
  std::vector<ComponentRef<Audio::Buffer2>> buffers_;
  std::vector<ComponentRef<Audio::SimpleSound2>> voices2D_;
  std::vector<ComponentRef<Audio::Sound3D2>> voices3D_;
};

TEST_F(JAudioTest, ABufferTakesItsSamplesSizeFromThePoolUntilUnloaded) {
  ASSERT_TRUE(device_->ready());
  const unsigned total = memory_->totalSize();
  ASSERT_EQ(memory_->freeSize(), total);
  ComponentRef<AudioData::Sample> sample = sampleOf(std::vector<int16_t>(kRate / 2, 100));
  ComponentRef<Audio::Buffer2> buffer;
  ASSERT_EQ(memory_->createBuffer(sample.get(), Audio::kTwoDimensional, buffer.out()), Com::kOk);
  // The room is taken when the buffer is created, before its samples are loaded.
  EXPECT_EQ(memory_->freeSize(), total - sample->size());
  EXPECT_FALSE(buffer->loaded());
  ASSERT_EQ(buffer->load(), Com::kOk);
  EXPECT_TRUE(buffer->loaded());
  EXPECT_FLOAT_EQ(buffer->length(), 0.5f);
  // The pool cannot shrink below what is in use, here by a single unit.
  EXPECT_EQ(memory_->setTotalSize(sample->size() - 1), Com::kInvalidArgument);
  buffer->unload();
  EXPECT_FALSE(buffer->loaded());
  // Unloading gives the room back although the buffer object still lives.
  EXPECT_EQ(memory_->freeSize(), total);

  // Room for one sample and 10 over: the second buffer fits and the third does not. The first is
  // unloaded and takes none.
  ASSERT_EQ(memory_->setTotalSize(sample->size() + 10), Com::kOk);
  ComponentRef<Audio::Buffer2> second;
  EXPECT_EQ(memory_->createBuffer(sample.get(), Audio::kTwoDimensional, second.out()), Com::kOk);
  ComponentRef<Audio::Buffer2> third;
  EXPECT_EQ(memory_->createBuffer(sample.get(), Audio::kTwoDimensional, third.out()), Audio::kOutOfSoundMemory);
  EXPECT_FALSE(third);
  // Flags that name neither 2D nor 3D are refused as an argument error, even though the pool is
  // full as well.
  EXPECT_EQ(memory_->createBuffer(sample.get(), 0, third.out()), Com::kInvalidArgument);
  second.reset();
  ASSERT_EQ(memory_->setTotalSize(total), Com::kOk);
}

// Nothing is rendered or updated here: the clock alone moves the voices. The one-shot starts at
// 0.25, reaches 0.75, and 0.3 more would be 1.05, past its 1.0 second, so it stops and goes back
// to 0. The loop reaches 0.8, then 1.3, which wraps to 0.3.
TEST_F(JAudioTest, AOneShotPlaysByTheGameClockAndALoopWraps) {
  Audio::SimpleSound2* once = simple(loaded(std::vector<int16_t>(kRate, 100)));
  Audio::SimpleSound2* loop = simple(loaded(std::vector<int16_t>(kRate, 100)));
  EXPECT_EQ(once->state(), Audio::kStopped);
  EXPECT_FLOAT_EQ(once->length(), 1.0f);
  loop->setLooping(true);
  ASSERT_EQ(once->playFrom(0.25f), Com::kOk);
  ASSERT_EQ(loop->play(), Com::kOk);
  tick(0.5);
  EXPECT_NEAR(once->position(), 0.75f, 1e-4);
  EXPECT_EQ(once->state(), Audio::kPlaying);
  tick(0.3);
  EXPECT_EQ(once->state(), Audio::kStopped);
  EXPECT_EQ(once->position(), 0.0f);
  EXPECT_EQ(loop->state(), Audio::kPlaying);
  EXPECT_NEAR(loop->position(), 0.8f, 1e-4);
  tick(0.5);
  EXPECT_NEAR(loop->position(), 0.3f, 1e-4);
  loop->stop();
  EXPECT_EQ(loop->state(), Audio::kStopped);
}

TEST_F(JAudioTest, FadesMoveTheLevelEvenlyAndAFadeThatStopsEndsThePlay) {
  Audio::SimpleSound2* voice = simple(loaded(std::vector<int16_t>(kRate, 100)));
  voice->setLooping(true);
  voice->setVolume(-40.0f);
  ASSERT_EQ(voice->play(), Com::kOk);
  // 40 dB in 2 seconds is 20 a second, so half a second brings -40 to -30. The next step runs past
  // the end of the fade and the level must stay at 0.
  voice->fadeTo(0.0f, 2.0f);
  tick(0.5);
  EXPECT_NEAR(voice->volume(), -30.0f, 1e-3);
  tick(2.0);
  EXPECT_FLOAT_EQ(voice->volume(), 0.0f);
  // Half the time gives half the way to silence with the voice still playing; it stops only when
  // the fade is complete.
  voice->fadeToAndStop(device_->silenceLevel(), 1.0f);
  tick(0.5);
  EXPECT_EQ(voice->state(), Audio::kPlaying);
  EXPECT_NEAR(voice->volume(), device_->silenceLevel() / 2, 1e-3);
  tick(0.5);
  EXPECT_EQ(voice->state(), Audio::kStopped);
  // A new play ends a fade that stops.
  voice->fadeToAndStop(-10.0f, 1.0f);
  // The 2 seconds that follow outlast both the 1-second fade and the 1-second sound. The voice
  // still loops, so only a fade left pending could stop it.
  ASSERT_EQ(voice->play(), Com::kOk);
  tick(2.0);
  EXPECT_EQ(voice->state(), Audio::kPlaying);
}

// The context is attached after 1 second, and the next second counts double: 1 + 2 = 3. Applying
// the new rate to the time already played would give 4. A further 0.6 seconds adds 1.2, past the
// sound's 4 seconds, so the voice stops.
TEST_F(JAudioTest, APitchContextMovesItsVoicesFasterAndKeepsTheirPlaceOnAChange) {
  ComponentRef<Audio::Context2> pitch = make<Audio::Context2>(Audio::kContextClassId, Audio::kLibraryName);
  EXPECT_EQ(pitch->setEffect(77), Com::kInvalidArgument);
  ASSERT_EQ(pitch->setEffect(1), Com::kOk);
  pitch->setFloatParameter(0, 0, 2.0f);
  EXPECT_EQ(pitch->floatParameter(0, 0), 2.0f);
  // A parameter that was not set reads as 0.
  EXPECT_EQ(pitch->floatParameter(1, 0), 0.0f);
  Audio::SimpleSound2* voice = simple(loaded(std::vector<int16_t>(4 * kRate, 100)));
  ASSERT_EQ(voice->play(), Com::kOk);
  tick(1.0);
  voice->setContext(pitch.get());
  tick(1.0);
  EXPECT_NEAR(voice->position(), 3.0f, 1e-4);
  ComponentRef<Audio::Context2> held;
  voice->context(held.out());
  EXPECT_EQ(held.get(), pitch.get());
  tick(0.6);
  EXPECT_EQ(voice->state(), Audio::kStopped);
}

TEST_F(JAudioTest, UnloadingABufferStopsItsVoicesAndTheyCannotStartAgain) {
  Audio::Buffer2* buffer = loaded(std::vector<int16_t>(kRate, 100));
  Audio::SimpleSound2* voice = simple(buffer);
  // Looping rules out the sound ending by itself, so only the unload can stop it.
  voice->setLooping(true);
  ASSERT_EQ(voice->play(), Com::kOk);
  buffer->unload();
  EXPECT_EQ(voice->state(), Audio::kStopped);
  // The failure code is compared exactly; it is not Com::kFail.
  EXPECT_EQ(voice->play(), static_cast<Com::Result>(0x80000000u));
}

// The buffer comes from loaded() with its default flag, so it is made for 2D. A null buffer gets
// the same answer, and the output reference stays empty both times.
TEST_F(JAudioTest, A3DVoiceRefusesABufferNotMadeFor3D) {
  ComponentRef<Audio::Sound3D2> voice;
  EXPECT_EQ(device_->createSound3D(loaded(std::vector<int16_t>(100, 1)), nullptr, voice.out()),
            Com::kInvalidArgument);
  EXPECT_EQ(device_->createSound3D(nullptr, nullptr, voice.out()), Com::kInvalidArgument);
  EXPECT_FALSE(voice);
}

TEST_F(JAudioTest, WithoutASoundDeviceItIsSilentAndMakesNoVoices) {
  // The device from SetUp is let go first, so that a new one has to open the sound layer and meets
  // the injected failure.
  device_.reset();
  memory_.reset();
  DSound::injectResult(DSound::Injected::Create, DSERR_NODRIVER);
  device_ = make<Audio::Device2>(Audio::kDeviceClassId, Audio::kLibraryName);
  EXPECT_FALSE(device_->ready());
  memory_ = make<Audio::SoundMemory2>(Audio::kSoundMemoryClassId, Audio::kLibraryName);
  ComponentRef<Audio::Buffer2> buffer;
  // The sound memory works without a sound device: buffers are still made and loaded, and only the
  // voice fails.
  ASSERT_EQ(memory_->createBuffer(sampleOf(std::vector<int16_t>(100, 1)).get(), Audio::kTwoDimensional,
                                  buffer.out()),
            Com::kOk);
  EXPECT_EQ(buffer->load(), Com::kOk);
  ComponentRef<Audio::SimpleSound2> voice;
  EXPECT_EQ(device_->createSound2D(buffer.get(), nullptr, voice.out()), static_cast<Com::Result>(0x80000000u));
  // Nothing is checked after this call; the test passes when it returns normally.
  device_->update();
}

TEST_F(JAudioTest, ASimpleSoundRendersItsSamplesAtItsLevel) {
  // A quarter of a second is 11025 frames, and 20 game frames render 14700, so the end of the
  // sound and the silence after it are both heard.
  std::vector<int16_t> samples = tone(kRate / 4, 500, 0.5);
  Audio::SimpleSound2* voice = simple(loaded(samples));
  voice->setVolume(-6.0f);
  ASSERT_EQ(voice->play(), Com::kOk);
  const std::vector<float> heard = render(20);
  // Decibels to a factor: 10^(-6/20) is about 0.501.
  const float gain = static_cast<float>(std::pow(10.0, -6.0 / 20));
  for (size_t frame = 0; frame < samples.size(); ++frame) {
    // The mono sample reaches both channels at the same level. Dividing by 32768 turns the 16-bit
    // value into the float range of the output.
    ASSERT_NEAR(heard[2 * frame], samples[frame] / 32768.0f * gain, 2e-4) << frame;
    ASSERT_NEAR(heard[2 * frame + 1], samples[frame] / 32768.0f * gain, 2e-4) << frame;
  }
  // After the last sample the output must be exactly 0, not merely quiet.
  for (size_t i = 2 * samples.size(); i < heard.size(); ++i) ASSERT_EQ(heard[i], 0.0f) << i;
  EXPECT_EQ(voice->state(), Audio::kStopped);
}

TEST_F(JAudioTest, TheMasterLevelAddsToEveryVoiceOfEveryDevice) {
  std::vector<int16_t> samples = tone(kRate / 4, 500, 0.5);
  Audio::SimpleSound2* voice = simple(loaded(samples));
  voice->setVolume(-6.0f);
  ComponentRef<Audio::Device2> other = make<Audio::Device2>(Audio::kDeviceClassId, Audio::kLibraryName);
  EXPECT_FLOAT_EQ(device_->masterLevel(), 0.0f);
  // Set through one device and read through the other: the master level is shared between them.
  other->setMasterLevel(-14.0f);
  EXPECT_FLOAT_EQ(device_->masterLevel(), -14.0f);
  ASSERT_EQ(voice->play(), Com::kOk);
  const std::vector<float> heard = render(5);
  // The levels add in decibels: -6 and -14 make -20, a factor of 0.1.
  const float gain = static_cast<float>(std::pow(10.0, -20.0 / 20));
  // Five game frames are 3675 frames, within the 11025 of the tone, so the index stays inside
  // `samples`.
  for (size_t frame = 0; frame < 5 * kFrameFrames; ++frame) {
    ASSERT_NEAR(heard[2 * frame], samples[frame] / 32768.0f * gain, 2e-4) << frame;
  }
}

TEST_F(JAudioTest, A3DSoundFourUnitsAwayRendersLikeTheDriversOwnVoiceThere) {
  const std::vector<int16_t> samples = tone(kRate, 1000, 0.5);
  Audio::Sound3D2* voice = positional(loaded(samples, Audio::kThreeDimensional));
  ComponentRef<Audio::Listener2> listener = make<Audio::Listener2>(Audio::kListenerClassId, Audio::kLibraryName);
  device_->setListener(listener.get());
  // The clock runs through both renders below, and looping keeps the voice playing whatever its
  // place in the sound.
  voice->setLooping(true);
  voice->setMinDistance(1.0f);
  voice->setMaxDistance(1000.0f);
  voice->setPosition(Maths::Vec3<float>(0.0f, 0.0f, 4.0f));
  ASSERT_EQ(voice->play(), Com::kOk);
  const std::vector<float> ours = render(8);

  // The driver's own voice, on a device of its own, at the same place.
  Utils::Ref<Audio::Device> driver =
      static_cast<Audio::Driver*>(J::DriverManager::lookup("Sound", "DX8"))->createDevice();
  Audio::OpenParameters parameters{};
  parameters.nativeWindow = reinterpret_cast<HWND>(0x1000);
  ASSERT_TRUE(driver->open(Audio::OpenRequest{sizeof parameters, &parameters}, nullptr));
  // Taken just after the driver opened its device, so the last live device is the driver's and not
  // the one in sound_.
  IDirectSound8* sound = DSound::liveDevices().back();
  uint32_t group = 0, buffer = 0, own = 0;
  ASSERT_EQ(driver->createGroup(0.0f, 0, 0, 0, 0, &group), 0u);
  ASSERT_EQ(driver->createBuffer(1, &buffer), 0u);
  ASSERT_EQ(driver->loadBuffer(sampleOf(samples).get(), buffer), 0u);
  ASSERT_EQ(driver->create3DVoice(group, 0.0f, &own), 0u);
  // The same distances, position and looping as the jaudio voice, so the two outputs can be
  // compared.
  driver->setVoiceDistances(own, 1.0f, 1000.0f);
  driver->setVoicePosition(own, 0.0f, 0.0f, 4.0f);
  ASSERT_EQ(driver->playBuffer(own, buffer, true), 0u);
  std::vector<float> theirs(ours.size());
  // Rendered without moving the game clock, as this voice is driven directly and not through
  // jaudio.
  for (uint32_t i = 0; i < 8; ++i) {
    driver->update();
    ASSERT_EQ(DSound::renderLoopback(sound, theirs.data() + 2 * kFrameFrames * i, kFrameFrames), DS_OK);
  }
  // Here 2 * kFrameFrames means two game frames skipped, not two channels. The six measured are
  // 4410 frames, 0.1 second or 100 whole cycles of the tone, so the phase does not affect the
  // result.
  const double level = rms(ours, 2 * kFrameFrames, 6 * kFrameFrames);
  // Guards the ratio below: two silent outputs would otherwise have nothing to compare.
  EXPECT_GT(level, 0.05);
  EXPECT_NEAR(level / rms(theirs, 2 * kFrameFrames, 6 * kFrameFrames), 1.0, 0.01);
  // At the minimum distance the voice has its full level. Loudness falls with the inverse of
  // distance, so 4 units against 1 gives 0.25.
  voice->setPosition(Maths::Vec3<float>(0.0f, 0.0f, 1.0f));
  const std::vector<float> near = render(8);
  EXPECT_NEAR(level / rms(near, 2 * kFrameFrames, 6 * kFrameFrames), 0.25, 0.005);
}

}  // namespace
