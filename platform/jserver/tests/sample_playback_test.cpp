// What a sample tells of its clip's audio data, and how simple sounds and sound instances play and stop: with
// the sound output off every call answers (a failure is a result code, nothing plays), and on the sound
// layer's loopback device they play and stop.
#include <gtest/gtest.h>

#include <string>

#include "dsound/test_face.h"
#include "jkit_testing/config_environment.h"
#include "jkworld/sound_manager.h"
#include "jserver/clip.h"
#include "jserver/kinds.h"
#include "jserver/speaker_set.h"
#include "jserver_test_support.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new JkitTesting::ConfigEnvironment);

// Builds small WAV files in memory, stores them as clips and checks what samples, simple sounds
// and sound instances make of them. The bytes come from wav, clipOf writes them into a database,
// and PlaybackFixture turns one clip into a sound with a gap in it and an instance of that sound.
// Two fixtures share that build: one runs without sound output, the other sets up a loopback
// device and opens the speakers first. Playback failures are judged by the top bit of the result,
// not by a particular code.
constexpr unsigned int kFailureBit = 0x80000000u;

// Appends the low bytes of value, least significant first, as WAV number fields are little-endian:
// 44100 is 0xAC44, so a width of 4 appends 44 AC 00 00. The width must not exceed 4, the size of
// the value.
void put(std::string& bytes, unsigned int value, int width) {
  for (int byte = 0; byte < width; ++byte) bytes.push_back(static_cast<char>((value >> (8 * byte)) & 0xFF));
}

// A PCM WAV file of that shape and length, its values a saw.
std::string wav(unsigned int rate, unsigned int depth, unsigned int channels, unsigned int frames) {
  // Bytes of one frame, a value for each channel: 16 bits on one channel and 8 bits on two both
  // give 2. The depth has to be a multiple of 8.
  const unsigned int block = depth / 8 * channels;
  std::string bytes = "RIFF";
  // The RIFF size counts what follows this field: 36 bytes of headers and the data. 4410 frames of
  // 2 bytes give 36 + 8820 = 8856.
  put(bytes, 36 + frames * block, 4);
  bytes += "WAVEfmt ";
  put(bytes, 16, 4);
  // Format tag 1 is plain PCM. The fields after it have fixed places, so their order and widths
  // must stay as they are.
  put(bytes, 1, 2);
  put(bytes, channels, 2);
  put(bytes, rate, 4);
  // Bytes per second, for 44100 frames of 2 bytes 88200.
  put(bytes, rate * block, 4);
  put(bytes, block, 2);
  put(bytes, depth, 2);
  bytes += "data";
  put(bytes, frames * block, 4);
  for (unsigned int at = 0; at < frames * block; ++at) bytes.push_back(static_cast<char>((at * 37) % 251));
  return bytes;
}

J::Clip clipOf(const char* name, const char* mimeType, const std::string& bytes, const J::Database& database) {
  J::Clip clip = J::Clip::create(name, mimeType, database);
  unsigned int done = 0;
  if (!bytes.empty()) clip.write(0, bytes.data(), static_cast<unsigned int>(bytes.size()), done);
  return clip;
}

class SampleShape : public JServerTest::DriverlessDatabaseFixture {
 protected:
  void SetUp() override {
    // The override replaces the base's SetUp, so it has to be called here, before the database is
    // opened.
    DriverlessDatabaseFixture::SetUp();
    database_ = open("samples.j", J::Database::kReadModifyCreate);
  }

  J::Database database_;
};

TEST_F(SampleShape, TheClipsAudioDataGivesDurationRateDepthAndVoices) {
  struct Case {
    const char* clip;
    const char* mimeType;
    std::string bytes;
    float duration;
    unsigned int rate;
    unsigned int depth;
    unsigned int voices;
  };
  // The duration is frames over rate: 4410 / 44100 is 0.1 and 33075 / 22050 is 1.5. The picture
  // row has the same bytes as the first, so its zeros cannot come from the data.
  const Case cases[] = {
      {"mono.wav", "audio/x-wav", wav(44100, 16, 1, 4410), 0.1f, 44100, 16, 1},
      {"stereo.wav", "audio/wav", wav(22050, 8, 2, 33075), 1.5f, 22050, 8, 2},
      {"noise.wav", "audio/x-wav", "RIFF not a wave at all", 0.0f, 0, 0, 0},
      {"empty.wav", "audio/x-wav", "", 0.0f, 0, 0, 0},
      // The sample finds its clip among the audio clips only.
      {"picture.wav", "image/png", wav(44100, 16, 1, 4410), 0.0f, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clip);
    J::Clip clip = clipOf(c.clip, c.mimeType, c.bytes, database_);
    ASSERT_TRUE(clip.valid());
    const J::Sample sample(clip);
    // The sample is valid in each row, even on noise or an empty clip; unreadable audio shows only
    // as zeros in the figures.
    ASSERT_TRUE(sample.valid());
    EXPECT_FLOAT_EQ(sample.duration(), c.duration);
    EXPECT_EQ(sample.rate(), c.rate);
    EXPECT_EQ(sample.depth(), c.depth);
    EXPECT_EQ(sample.voiceCount(), c.voices);
  }
}

TEST_F(SampleShape, AnInvalidSampleAndOneWhoseClipIsGoneAreAllZero) {
  J::Clip clip = clipOf("gone.wav", "audio/x-wav", wav(44100, 16, 1, 441), database_);
  const J::Sample orphan(clip);
  // Shows that the sample had real figures before its clip went, so the zeros below are a change
  // and not the starting state.
  EXPECT_EQ(orphan.rate(), 44100u);
  clip.destroy();
  for (const J::Sample& sample : {orphan, J::Sample(), J::Sample(J::Clip())}) {
    EXPECT_EQ(sample.duration(), 0.0f);
    EXPECT_EQ(sample.rate(), 0u);
    EXPECT_EQ(sample.depth(), 0u);
    EXPECT_EQ(sample.voiceCount(), 0u);
  }
}

// A sound of two samples on a WAV clip, the second position emptied again behind a third, and an instance of
// it on a group of a zone.
class PlaybackFixture {
 protected:
  void build(const J::Database& database) {
    database_ = database;
    J::Clip clip = clipOf("tone.wav", "audio/x-wav", wav(44100, 16, 1, 4410), database);
    sample_ = J::Sample(clip);
    sound_ = J::Sound::create("buzz", database);
    J::SampleIterator samples = sound_.samples();
    samples.add(sample_);
    samples.add(sample_);
    samples.add(sample_);
    J::SampleIterator second = sound_.samples();
    // A new iterator stands on position 0, so one step reaches position 1. Setting an empty sample
    // there keeps the position: 0 and 2 still hold the sample, and 3 is the first past the end.
    second.next();
    second.setSample(J::Sample());
    J::Zone zone = J::Zone::create("hall", database);
    instance_ = J::SoundInstance::create("buzzer", sound_, J::Group::create("stage", zone.root(), database), database);
  }

  J::Database database_;
  J::Sample sample_;
  J::Sound sound_;
  J::SoundInstance instance_;
};

// PlaybackFixture has no gtest base of its own, so joining it to a database fixture still leaves a
// single Test base.
class PlaybackWithoutOutput : public JServerTest::DriverlessDatabaseFixture, public PlaybackFixture {
 protected:
  void SetUp() override {
    DriverlessDatabaseFixture::SetUp();
    build(open("quiet.j", J::Database::kReadModifyCreate));
  }
  void TearDown() override {
    JtSoundCache::theCache().shutdown();
    DriverlessDatabaseFixture::TearDown();
  }
};

TEST_F(PlaybackWithoutOutput, ASimpleSoundFailsToPlayAndTellsItIsNotPlaying) {
  J::SimpleSound preview = J::SimpleSound::create(nullptr, J::Database::transient());
  ASSERT_EQ(preview.setSample(sample_), 0u);
  EXPECT_NE(preview.play(true, false) & kFailureBit, 0u);
  EXPECT_FALSE(preview.playing());
  // Stopping a sound that does not play is a success; it fails only further down, on a destroyed
  // sound and an empty handle.
  EXPECT_EQ(preview.stop(), 0u);
  EXPECT_FALSE(preview.playing());
  preview.destroy();
  EXPECT_NE(preview.stop() & kFailureBit, 0u) << "gone";
  EXPECT_NE(J::SimpleSound().stop() & kFailureBit, 0u);
}

TEST_F(PlaybackWithoutOutput, ASoundInstanceFailsToPlayEveryModeAndStops) {
  ASSERT_TRUE(instance_.valid());
  for (J::SoundInstance::ReplayMode mode :
       {J::SoundInstance::kNormal, J::SoundInstance::kLooping, J::SoundInstance::kHit}) {
    EXPECT_NE(instance_.play(0, mode, J::SoundInstance::kWithInstance) & kFailureBit, 0u) << mode;
  }
  EXPECT_EQ(instance_.stop(), 0u);
  EXPECT_NE(J::SoundInstance().play(0, J::SoundInstance::kNormal, J::SoundInstance::kWithInstance) & kFailureBit, 0u);
  EXPECT_NE(J::SoundInstance().stop() & kFailureBit, 0u);
}

class PlaybackOnLoopback : public JServerTest::DatabaseFixture, public PlaybackFixture {
 protected:
  void SetUp() override {
    // The profile must be in place before the speakers are opened, so that they open on the
    // loopback device.
    JServerTest::withoutDriverLibraries(false);
    DSound::setProfile({{{"Loopback", "loop", true}}, true, 44100});
    speakers_ = J::SpeakerSet::open();
    ASSERT_TRUE(speakers_.valid());
    build(open("loud.j", J::Database::kReadModifyCreate));
  }
  void TearDown() override {
    // Undone in reverse: the sound cache is shut down while the speakers are open, and they are
    // closed before their profile is reset.
    JtSoundCache::theCache().shutdown();
    speakers_.close();
    DSound::resetProfile();
  }

  J::SpeakerSet speakers_;
};

TEST_F(PlaybackOnLoopback, ASimpleSoundStopsAtOnceWithoutAFadeOut) {
  J::SimpleSound preview = J::SimpleSound::create(nullptr, J::Database::transient());
  ASSERT_EQ(preview.setSample(sample_), 0u);
  ASSERT_EQ(preview.play(true, false), 0u);
  EXPECT_TRUE(preview.playing());
  EXPECT_EQ(preview.stop(), 0u);
  // Asked right after stop with no wait between, so stop must have taken effect by the time it
  // returns.
  EXPECT_FALSE(preview.playing());
  EXPECT_EQ(preview.stop(), 0u) << "stopped already";
  preview.destroy();
}

TEST_F(PlaybackOnLoopback, ASoundInstancePlaysTheSamplesItHasAndRefusesTheRest) {
  for (J::SoundInstance::ReplayMode mode :
       {J::SoundInstance::kNormal, J::SoundInstance::kLooping, J::SoundInstance::kHit}) {
    EXPECT_EQ(instance_.play(0, mode, J::SoundInstance::kWithInstance), 0u) << mode;
    // Nothing is stopped between the rounds, so an instance that already plays must accept the
    // next mode as well.
    EXPECT_EQ(instance_.play(2, mode, J::SoundInstance::kWithInstance), 0u) << mode;
  }
  EXPECT_NE(instance_.play(1, J::SoundInstance::kNormal, J::SoundInstance::kWithInstance) & kFailureBit, 0u)
      << "an emptied position";
  EXPECT_NE(instance_.play(3, J::SoundInstance::kNormal, J::SoundInstance::kWithInstance) & kFailureBit, 0u)
      << "past the end";
  // The casts pass a replay mode and, below, a lifetime mode that must be refused rather than
  // treated as a default.
  EXPECT_NE(instance_.play(0, static_cast<J::SoundInstance::ReplayMode>(3), J::SoundInstance::kWithInstance) &
                kFailureBit,
            0u);
  EXPECT_NE(
      instance_.play(0, J::SoundInstance::kNormal, static_cast<J::SoundInstance::LifetimeMode>(1)) & kFailureBit,
      0u);
  EXPECT_EQ(instance_.stop(), 0u);
}

}  // namespace
