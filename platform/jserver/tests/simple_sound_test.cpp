// A simple sound played through the world's sound output, open on the sound layer's loopback device: it plays
// its clip's WAV once, and one played with nobody to keep it is destroyed by the next play once it has ended,
// while a kept one stays.
#include <gtest/gtest.h>

#include <string>

#include "dsound/test_face.h"
#include "jkit_testing/config_environment.h"
#include "jkservices/game_clock.h"
#include "jkworld/sound_manager.h"
#include "jserver/clip.h"
#include "jserver/simple_sound.h"
#include "jserver/speaker_set.h"
#include "jserver_test_support.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new JkitTesting::ConfigEnvironment);

// The loopback profile and the clip's header share this rate, so 4410 frames are a tenth of a
// second of output.
constexpr unsigned int kRate = 44100;

// Appends the lowest byte first, the order of numbers in a RIFF file: 44100 is 0xAC44, so width 4
// gives 44 AC 00 00.
void put(std::string& bytes, unsigned int value, int width) {
  for (int byte = 0; byte < width; ++byte) bytes.push_back(static_cast<char>((value >> (8 * byte)) & 0xFF));
}

// A tenth of a second of 16-bit mono PCM.
std::string toneWav() {
  const unsigned int frames = kRate / 10;
  std::string bytes = "RIFF";
  // The RIFF size leaves out its own 8-byte start: 4 bytes of WAVE, 24 of the fmt chunk and 8 of
  // the data chunk's head make 36, so 4410 frames give 36 + 8820 = 8856.
  put(bytes, 36 + frames * 2, 4);
  bytes += "WAVEfmt ";
  put(bytes, 16, 4);
  put(bytes, 1, 2);
  put(bytes, 1, 2);
  put(bytes, kRate, 4);
  put(bytes, kRate * 2, 4);
  put(bytes, 2, 2);
  put(bytes, 16, 2);
  bytes += "data";
  put(bytes, frames * 2, 4);
  // The remainder keeps samples below 16000, inside the positive half of a signed 16-bit sample.
  for (unsigned int frame = 0; frame < frames; ++frame) put(bytes, (frame * 397) % 16000, 2);
  return bytes;
}

class SimpleSoundPlay : public JServerTest::DatabaseFixture {
 protected:
  void SetUp() override {
    JServerTest::withoutDriverLibraries(false);
    DSound::setProfile({{{"Loopback", "loop", true}}, true, kRate});
    speakers_ = J::SpeakerSet::open();
    ASSERT_TRUE(speakers_.valid());
    database_ = open("sounds.j", J::Database::kReadModifyCreate);
    J::Clip clip = J::Clip::create("TONE_WAV", "audio/x-wav", database_);
    const std::string wav = toneWav();
    unsigned int done = 0;
    ASSERT_EQ(clip.write(0, wav.data(), static_cast<unsigned int>(wav.size()), done), 0u);
    sample_ = J::Sample(clip);
  }
  void TearDown() override {
    JtSoundCache::theCache().shutdown();
    speakers_.close();
    DSound::resetProfile();
  }

  // Being unkept is settled by play, not here: the tests pass true as its second argument for a
  // sound that nobody keeps and false for one whose owner destroys it.
  J::SimpleSound unkept() {
    J::SimpleSound sound = J::SimpleSound::create(nullptr, J::Database::transient());
    sound.setSample(sample_);
    return sound;
  }
  // The world's sound moves on by the seconds.
  static void runFor(double seconds) {
    // A failed step leaves this helper before the render, but the calling test carries on.
    ASSERT_TRUE(JtGameClock::theGameClock().step(Utils::Time(seconds)));
    JtSoundCache::theCache().render();
  }

  J::SpeakerSet speakers_;
  J::Database database_;
  J::Sample sample_;
};

TEST_F(SimpleSoundPlay, ASoundNobodyKeepsGoesOnceItHasPlayedToItsEnd) {
  J::SimpleSound first = unkept();
  ASSERT_EQ(first.play(false, true), 0u);
  EXPECT_TRUE(first.playing());
  runFor(0.05);
  EXPECT_TRUE(first.playing()) << "half way";
  // Together with the 0.05 before, 0.25 seconds have passed, well beyond the clip's 0.1.
  runFor(0.2);
  EXPECT_FALSE(first.playing());
  EXPECT_TRUE(first.valid()) << "gone only at the next play";

  J::SimpleSound kept = unkept();
  // This play does the clearing up that the next line checks: the ended first sound goes, although
  // its handle is still held here.
  ASSERT_EQ(kept.play(false, false), 0u);
  EXPECT_FALSE(first.valid());
  runFor(0.2);
  J::SimpleSound third = unkept();
  ASSERT_EQ(third.play(false, true), 0u);
  EXPECT_TRUE(kept.valid()) << "its owner destroys it";
  EXPECT_TRUE(third.playing());
}

TEST_F(SimpleSoundPlay, ALoopingSoundIsNeverDestroyedAndAnInvalidOneDoesNotPlay) {
  J::SimpleSound looping = unkept();
  ASSERT_EQ(looping.play(true, true), 0u);
  // Two and a half lengths of the clip, so a sound that did not loop would have ended.
  runFor(0.25);
  EXPECT_TRUE(looping.playing());
  // Another play is needed here, since ended sounds are cleared at a play and not while time runs.
  ASSERT_EQ(unkept().play(false, true), 0u);
  EXPECT_TRUE(looping.valid());
  EXPECT_NE(J::SimpleSound().play(false, true) & 0x80000000u, 0u);
  EXPECT_FALSE(J::SimpleSound().playing());
}

}  // namespace
