// The world's sound output as a program holds it: one output open on the sound layer's loopback device, its
// levels kept between silence and full, its sound memory resized, and every handle invalid once it is closed.
#include <gtest/gtest.h>

#include "dsound/test_face.h"
#include "jkit_testing/config_environment.h"
#include "jserver/speaker_set.h"
#include "jserver_test_support.h"

namespace {

::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new JkitTesting::ConfigEnvironment);

class SpeakerSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    JServerTest::withoutDriverLibraries(false);
    DSound::setProfile({{{"Loopback", "loop", true}}, true, 44100});
  }
  // Closes whatever output is current instead of a handle of the test, so an output opened again,
  // or left by a test that stopped early, does not reach the next test.
  void TearDown() override {
    J::SpeakerSet::current().close();
    DSound::resetProfile();
  }
};

TEST_F(SpeakerSetTest, OneOutputIsOpenUntilItIsClosed) {
  EXPECT_FALSE(J::SpeakerSet().valid());
  const J::SpeakerSet speakers = J::SpeakerSet::open();
  ASSERT_TRUE(speakers.valid());
  EXPECT_EQ(J::SpeakerSet::current(), speakers);
  EXPECT_EQ(J::SpeakerSet::open(), speakers);

  // Handles share the one output: closing it through the copy also ends the original and the
  // current one.
  J::SpeakerSet copy = speakers;
  copy.close();
  EXPECT_FALSE(speakers.valid());
  EXPECT_FALSE(J::SpeakerSet::current().valid());
  J::SpeakerSet closed = speakers;
  EXPECT_NE(closed.setMasterVolume(-3.0f), 0u);
  EXPECT_NE(closed.setAmbientVolume(-3.0f), 0u);
  EXPECT_NE(closed.setCacheSize(1u << 20), 0u);
  EXPECT_EQ(closed.cacheSize(), 0u);

  // An old handle does not come back to life with a new output; the two compare unequal.
  const J::SpeakerSet again = J::SpeakerSet::open();
  EXPECT_TRUE(again.valid());
  EXPECT_NE(again, speakers);
}

TEST_F(SpeakerSetTest, LevelsStayBetweenSilenceAndFull) {
  J::SpeakerSet speakers = J::SpeakerSet::open();
  ASSERT_TRUE(speakers.valid());
  const float silence = speakers.silenceLevel();
  ASSERT_LT(silence, 0.0f);
  // Full is 0 and silence lies below it. A level out of range is accepted and clamped, not
  // refused: 4 is kept as 0, and -5000 as the device's silence level.
  const struct {
    float asked;
    float kept;
  } cases[] = {{-30.0f, -30.0f}, {4.0f, 0.0f}, {-5000.0f, silence}, {0.0f, 0.0f}};
  for (const auto& level : cases) {
    EXPECT_EQ(speakers.setMasterVolume(level.asked), 0u);
    EXPECT_FLOAT_EQ(speakers.masterVolume(), level.kept) << level.asked;
    EXPECT_EQ(speakers.setAmbientVolume(level.asked), 0u);
    EXPECT_FLOAT_EQ(speakers.ambientVolume(), level.kept) << level.asked;
  }

  const unsigned int size = speakers.cacheSize();
  EXPECT_GT(size, 0u);
  // The size asked for, 2097152, must be read back exactly; the starting size is put back
  // afterwards.
  EXPECT_EQ(speakers.setCacheSize(2u << 20), 0u);
  EXPECT_EQ(speakers.cacheSize(), 2u << 20);
  EXPECT_EQ(speakers.setCacheSize(size), 0u);
}

}  // namespace
