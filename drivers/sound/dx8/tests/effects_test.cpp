// Groups' effect types and parameters as the sound layer's recorder sees them, and 3-D voices with the
// listener.
#include "sound_driver_testing.h"

namespace SoundDriverTesting {
namespace {

constexpr uint32_t kChorus = 100;
constexpr uint32_t kEcho = 103;
constexpr uint32_t kReverb = 106;
constexpr uint32_t kPitch = 1;

// Opens a device and loads one buffer before recording begins, so the record starts without the
// calls of the setup. Most tests then clear the record again just before the step they look at.
class EffectsTest : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    openDevice();
    buffer_ = loadedBuffer(tone(kRate, 1, 440, 0.5), 1);
    DSound::startRecording();
  }
  // A voice of a new group of the type, playing a second-long buffer of its own looping from the update on.
  uint32_t playingIn(uint32_t type, uint32_t& crowd) {
    crowd = group();
    EXPECT_EQ(device_->setGroupEffect(crowd, type), 0u);
    const uint32_t voice = voiceIn(crowd);
    EXPECT_EQ(device_->playBuffer(voice, loadedBuffer(tone(kRate, 1, 440, 0.5), 1), true), 0u);
    device_->update();
    return voice;
  }
  // Counts the recorded calls that contain the text, so "Play" also counts "Play looping", and a
  // pair of equal counts shows that no other form of the call was made.
  size_t count(const std::string& part) { return recordedMatching(part).size(); }

  uint32_t buffer_ = 0;
  std::vector<float> heard_;
};

// The cases form a chain on one group with a playing voice: each starts from the type the case
// before it left, so their order matters.
TEST_F(EffectsTest, TypeChangesRebuildSetOrRemoveTheEffect) {
  uint32_t crowd = 0;
  playingIn(kChorus, crowd);
  EXPECT_EQ(count("SetFX chorus"), 1u);

  struct Case {
    uint32_t type;
    size_t rebuilds;  // new driver buffers
    const char* effect;
  };
  const Case cases[] = {
      {kPitch, 1, nullptr},      // chorus to pitch control: made again without effects
      {kChorus, 1, "chorus"},    // and back: made again with them, and the chorus set again
      {0, 0, "none"},            // chorus to none: removed where it is
      {kPitch, 1, nullptr},      //
      {0, 1, nullptr},           // pitch control to none: made again, no effect set or removed
      {kChorus, 0, "chorus"},    //
      {2, 0, nullptr},           // chorus to a type without an effect: the chorus stays
  };
  for (const Case& test : cases) {
    DSound::clearRecord();
    ASSERT_EQ(device_->setGroupEffect(crowd, test.type), 0u);
    EXPECT_EQ(count("CreateSoundBuffer"), test.rebuilds) << test.type;
    // A case without an effect name demands that SetFX is not called at all, not even to remove an
    // effect.
    EXPECT_EQ(count("SetFX"), test.effect ? 1u : 0u) << test.type;
    if (test.effect) {
      EXPECT_EQ(count(std::string("SetFX ") + test.effect), 1u) << test.type;
    }
    // Setting the type the group already has must succeed too.
    EXPECT_EQ(device_->setGroupEffect(crowd, test.type), 0u);
  }
}

TEST_F(EffectsTest, APlayingVoiceKeepsItsCursorAndLoopAcrossARebuild) {
  uint32_t crowd = 0;
  const uint32_t voice = playingIn(kChorus, crowd);
  // Room for 4410 stereo frames, a tenth of a second. Rendering them moves the cursor of the mono
  // 16-bit buffer to 4410 * 2 = byte 8820, which the rebuilt buffer must be given again.
  std::vector<float> frames(2 * 4410);
  ASSERT_EQ(DSound::renderLoopback(sound_, frames.data(), 4410), DS_OK);
  DSound::clearRecord();
  ASSERT_EQ(device_->setGroupEffect(crowd, kPitch), 0u);
  EXPECT_EQ(count("SetCurrentPosition"), 1u);
  EXPECT_EQ(count("SetCurrentPosition 8820"), 1u);
  EXPECT_EQ(count("Play"), 1u);
  EXPECT_EQ(count("Play looping"), 1u);
  // Back in seconds, 8820 bytes * 8 / (16 bits * 44100) is 0.1.
  EXPECT_NEAR(device_->voicePosition(voice), 0.1, 1e-6);
  bool playing = false;
  device_->isPlaying(voice, &playing);
  EXPECT_TRUE(playing);
}

// Code 120 belongs to the echo, where it sets pan, and not to the chorus.
TEST_F(EffectsTest, AParameterReachesTheEffectThatHasItsCodeAndIsKeptByTheOthers) {
  uint32_t echoes = 0, choruses = 0;
  playingIn(kEcho, echoes);
  playingIn(kChorus, choruses);
  DSound::clearRecord();
  ASSERT_EQ(device_->setGroupParameter(echoes, 120, 0, 1u), 0u);
  EXPECT_EQ(count("SetAllParameters"), 1u);
  EXPECT_EQ(count("echo SetAllParameters mix=50 feedback=50 left=500 right=500 pan=1"), 1u);
  DSound::clearRecord();
  // The chorus group accepts the foreign code without an error and without a call; the single call
  // counted below comes from code 100.
  ASSERT_EQ(device_->setGroupParameter(choruses, 120, 0, 1u), 0u);
  ASSERT_EQ(device_->setGroupParameter(choruses, 100, 0, 30.0f), 0u);
  EXPECT_EQ(count("SetAllParameters"), 1u);
  EXPECT_EQ(count("chorus SetAllParameters mix=30 "), 1u);
  // Started again, the voice's buffer takes what the group kept.
  const uint32_t another = voiceIn(choruses);
  // The new voice has a buffer that never saw the parameter, so the mix of 30 can reach it only
  // from the group as update starts it.
  device_->playBuffer(another, loadedBuffer(tone(kRate, 1, 440, 0.5), 1), false);
  DSound::clearRecord();
  device_->update();
  EXPECT_EQ(count("chorus SetAllParameters mix=30 "), 1u);
  EXPECT_TRUE(log_->lines.empty());
}

TEST_F(EffectsTest, StoredCodesApplyInAscendingOrderThePresetFirst) {
  const uint32_t rooms = group();
  ASSERT_EQ(device_->setGroupEffect(rooms, kReverb), 0u);
  // The decay is given before the preset on purpose. The group keeps parameters in a tree ordered
  // by code, so code 1 is still applied before 126; the other way round, the preset's decay of
  // 10.05 would replace the 2.5.
  ASSERT_EQ(device_->setGroupParameter(rooms, 126, 0, 2.5f), 0u);
  ASSERT_EQ(device_->setGroupParameter(rooms, 1, 0, 10u), 0u);
  device_->playBuffer(voiceIn(rooms), buffer_, false);
  DSound::clearRecord();
  device_->update();
  const std::vector<std::string> set = recordedMatching("reverb Set");
  ASSERT_EQ(set.size(), 2u);
  EXPECT_NE(set[0].find("SetPreset 11 room=-1000 roomHF=-1000 rolloff=0 decay=10.05 "), std::string::npos) << set[0];
  EXPECT_NE(set[1].find("SetAllParameters room=-1000 roomHF=-1000 rolloff=0 decay=2.5 "), std::string::npos)
      << set[1];
}

// Values 0 to 22 select the preset one higher, so 0 gives 1 and 22 gives 23; 23 lies past the end
// and falls back to preset 0.
TEST_F(EffectsTest, PresetValuesSelectTheEnvironmentsAfterThemAndOthersTheDefault) {
  uint32_t rooms = 0;
  playingIn(3, rooms);
  for (const auto& [value, preset] : {std::pair<uint32_t, const char*>{0, "SetPreset 1 "},
                                      {22, "SetPreset 23 room=-1000 roomHF=-4000 "},
                                      {23, "SetPreset 0 "}}) {
    DSound::clearRecord();
    ASSERT_EQ(device_->setGroupParameter(rooms, 1, 0, value), 0u);
    EXPECT_EQ(count(preset), 1u) << value;
  }
}

TEST_F(EffectsTest, PitchControlTakesTheFactorOfTheRateAndNoOtherCode) {
  const uint32_t pitched = group();
  ASSERT_EQ(device_->setGroupEffect(pitched, kPitch), 0u);
  // The same call returns kFailure at the end of the test, when a playing voice has a buffer that
  // can refuse the code.
  ASSERT_EQ(device_->setGroupParameter(pitched, 5, 0, 1u), 0u);  // no voice holds a driver buffer yet
  device_->playBuffer(voiceIn(pitched), buffer_, true);
  device_->update();
  DSound::clearRecord();
  // The factor applies to the buffer's own rate: 0.5 * 44100 is 22050.
  ASSERT_EQ(device_->setGroupParameter(pitched, 0, 0, 0.5f), 0u);
  EXPECT_EQ(count("SetFrequency"), 1u);
  EXPECT_EQ(count("SetFrequency 22050"), 1u);
  EXPECT_EQ(device_->setGroupParameter(pitched, 5, 0, 1u), Audio::kFailure);
}

TEST_F(EffectsTest, TheVoicesOfAGroupPlayThroughOneSlotAndHearItsParametersTogether) {
  // Two voices looping half a second each, with a burst at its start and at its middle: all-wet echoes of
  // 100 ms, then of 200 ms.
  const uint32_t echoes = group();
  ASSERT_EQ(device_->setGroupEffect(echoes, kEcho), 0u);
  // Fully wet and without feedback, a burst is heard once, only after the delay, so its own place
  // and the place of a second echo must both be quiet.
  const std::pair<uint32_t, float> values[] = {{100, 100.0f}, {102, 0.0f}, {117, 100.0f}, {118, 100.0f}};
  for (const auto& [code, value] : values) ASSERT_EQ(device_->setGroupParameter(echoes, code, 0, value), 0u);
  // Each voice has one burst, at frame 0 or 11025 of a loop of 22050 frames. The burst lasts 2205
  // frames, so its echoes after 4410 or 8820 frames do not overlap those of the other voice.
  for (uint32_t at : {0u, 11025u}) {
    std::vector<int16_t> samples(kRate / 2, 0);
    const std::vector<int16_t> burst = tone(2205, 1, 500, 0.5);
    std::copy(burst.begin(), burst.end(), samples.begin() + at);
    ASSERT_EQ(device_->playBuffer(voiceIn(echoes), loadedBuffer(samples, 1), true), 0u);
  }
  const auto heardAt = [this](size_t frame) {
    // The window runs from 200 to 2000 frames after the given place, inside the 2205 of a burst,
    // so its edges do not count. Both channels are added.
    return rms(heard_, 0, frame + 200, 1800) + rms(heard_, 1, frame + 200, 1800);
  };
  device_->update();
  EXPECT_EQ(DSound::effectSlotCount(sound_), 1u);
  heard_.resize(2 * kRate / 2);
  ASSERT_EQ(DSound::renderLoopback(sound_, heard_.data(), kRate / 2), DS_OK);
  for (size_t at : {0u, 11025u}) {
    EXPECT_LT(heardAt(at), 0.01) << at;
    EXPECT_GT(heardAt(at + 4410), 0.05) << at;
    EXPECT_LT(heardAt(at + 8820), 0.01) << at;
  }

  // After the change the loud and the quiet places trade roles for both voices, though each
  // parameter was set once for the group.
  for (uint32_t code : {117u, 118u}) ASSERT_EQ(device_->setGroupParameter(echoes, code, 0, 200.0f), 0u);
  EXPECT_EQ(DSound::effectSlotCount(sound_), 1u);
  device_->update();
  // The first rendering covered exactly one loop of half a second, so the bursts fall on the same
  // frames in this one.
  ASSERT_EQ(DSound::renderLoopback(sound_, heard_.data(), kRate / 2), DS_OK);
  for (size_t at : {0u, 11025u}) {
    EXPECT_LT(heardAt(at + 4410), 0.01) << at;
    EXPECT_GT(heardAt(at + 8820), 0.05) << at;
  }
  EXPECT_TRUE(log_->lines.empty());
}

class ThreeDTest : public EffectsTest {
 protected:
  uint32_t voice3DIn(uint32_t crowd) {
    uint32_t handle = 0;
    EXPECT_EQ(device_->create3DVoice(crowd, 0.0f, &handle), 0u);
    return handle;
  }
};

// Follows 3-D values through three updates: the first sends the defaults, the second the moved
// values, and the third, with nothing changed, must not commit at all.
TEST_F(ThreeDTest, ANewVoiceStartsAtItsDistancesAndIsCommittedInTheUpdateThatStartsIt) {
  const uint32_t voice = voice3DIn(group());
  // The buffer is of kind 2 with mono data, which gives it 3-D control.
  ASSERT_EQ(device_->playBuffer(voice, loadedBuffer(tone(kRate, 1, 440, 0.5), 1, 2), true), 0u);
  DSound::clearRecord();
  device_->update();
  const std::vector<std::string> set = recordedMatching("deferred");
  const std::vector<std::string> wanted = {"buffer 2: SetMode 0 deferred", "buffer 2: SetPosition 0 0 0 deferred",
                                           "buffer 2: SetVelocity 0 0 0 deferred",
                                           "buffer 2: SetMinDistance 1 deferred",
                                           "buffer 2: SetMaxDistance 1e+09 deferred"};
  EXPECT_EQ(set, wanted);
  EXPECT_EQ(DSound::recordedCalls().back(), "CommitDeferredSettings");

  // Moved, the voice's values are set and committed at the next update, not before.
  DSound::clearRecord();
  device_->setVoicePosition(voice, 1, 2, 3);
  device_->setVoiceDistances(voice, 2, 50);
  // The setters only store values and mark the voice as changed; no call may be recorded before
  // the update.
  EXPECT_TRUE(DSound::recordedCalls().empty());
  device_->update();
  EXPECT_EQ(count("SetPosition 1 2 3 deferred"), 1u);
  EXPECT_EQ(count("SetMaxDistance 50 deferred"), 1u);
  EXPECT_EQ(DSound::recordedCalls().back(), "CommitDeferredSettings");
  DSound::clearRecord();
  device_->update();
  EXPECT_EQ(count("CommitDeferredSettings"), 0u);
}

TEST_F(ThreeDTest, AStereoBufferIsRefusedAndNotQueued) {
  const uint32_t voice = voice3DIn(group());
  const uint32_t stereo = loadedBuffer(tone(kRate, 2, 440, 0.5), 2);
  EXPECT_EQ(device_->playBuffer(voice, stereo, false), Audio::kFailure);
  EXPECT_TRUE(log_->has("Can only play mono positional sounds"));
  // The update shows that the refused voice was not queued: if it had been, a Play call would
  // follow.
  device_->update();
  EXPECT_EQ(count("Play"), 0u);
}

// Two setters lead to a single call with all values and one commit. The identity rotation looks
// along +z with +y up.
TEST_F(ThreeDTest, TheListenerIsSetFromItsOrientationAndCommitted) {
  device_->setListenerPosition(1, 2, 3);
  device_->setListenerOrientation(Maths::Quat4f(0, 0, 0, 1));
  device_->update();
  EXPECT_EQ(DSound::recordedCalls(),
            (std::vector<std::string>{"listener: SetAllParameters position 1 2 3 front 0 0 1 top 0 1 0 deferred",
                                      "CommitDeferredSettings"}));
  DSound::clearRecord();
  // With w = 0 and y = 1 this is a turn of 180 degrees about y, so the front flips to -z while the
  // top stays.
  device_->setListenerOrientation(Maths::Quat4f(0, 1, 0, 0));  // half round about the vertical
  device_->update();
  EXPECT_EQ(count("front 0 0 -1 top 0 1 0 deferred"), 1u);
}

}  // namespace
}  // namespace SoundDriverTesting
