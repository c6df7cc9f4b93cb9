// 3-D buffers heard from the listener: distance, side, the listener's turn, deferred values and their
// commit, and 3-D processing switched off.
#include "dsound_testing.h"

namespace DSoundTesting {
namespace {

constexpr DWORD k3DFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRL3D;

// Sets up a listener beside the loopback device and keeps the 3-D faces that tests obtain. Tests
// place buffers around the listener, render, and compare channel levels as ratios, so that no
// absolute level has to be known.
class PositionalTest : public LoopbackTest {
 protected:
  void SetUp() override {
    LoopbackTest::SetUp();
    DSBUFFERDESC description{sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D, 0, 0, nullptr,
                             DS3DALG_DEFAULT};
    IDirectSoundBuffer* primary = nullptr;
    ASSERT_EQ(sound_->CreateSoundBuffer(&description, &primary, nullptr), DS_OK);
    // The listener is an interface of the primary buffer. QueryInterface gives it a reference of
    // its own, so the primary's can be released right after.
    ASSERT_EQ(primary->QueryInterface(IID_IDirectSound3DListener, reinterpret_cast<void**>(&listener_)), DS_OK);
    primary->Release();
  }
  void TearDown() override {
    // The faces and the listener go before the base class tears down what they belong to. The
    // listener is null when SetUp failed before obtaining it.
    for (IDirectSound3DBuffer* face : faces_) face->Release();
    if (listener_) listener_->Release();
    LoopbackTest::TearDown();
  }

  // A looping 3-D buffer of a second of tone, and its 3-D face.
  IDirectSound3DBuffer* playing3D(float x, float y, float z) {
    IDirectSoundBuffer8* buffer = bufferOf(tone(kRate, 1, 1000, 0.5), 1, k3DFlags);
    IDirectSound3DBuffer* face = nullptr;
    EXPECT_EQ(buffer->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&face)), DS_OK);
    // The reference belongs to faces_ and is released in TearDown, so callers must not release the
    // face themselves.
    faces_.push_back(face);
    // The position is set before Play, so that the buffer is never heard from its default place.
    EXPECT_EQ(face->SetPosition(x, y, z, DS3D_IMMEDIATE), DS_OK);
    EXPECT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    return face;
  }
  DS3DLISTENER listenerValues() {
    DS3DLISTENER values{};
    // DirectSound requires the structure's size to be filled in before the call.
    values.dwSize = sizeof values;
    EXPECT_EQ(listener_->GetAllParameters(&values), DS_OK);
    return values;
  }
  // The level of each channel over 4410 frames, after 2000 frames to settle.
  std::pair<double, double> levels() {
    const std::vector<float> out = render(6410);
    return {rms(out, 0, 2000), rms(out, 1, 2000)};
  }
  // For a buffer straight ahead the split between the channels stays the same, so ratios of this
  // sum show the distance alone.
  static double sum(std::pair<double, double> level) { return level.first + level.second; }

  IDirectSound3DListener* listener_ = nullptr;
  std::vector<IDirectSound3DBuffer*> faces_;
};

TEST_F(PositionalTest, LevelFallsAsTheInverseOfDistanceBetweenTheBuffersDistances) {
  IDirectSound3DBuffer* face = playing3D(0, 0, 1);
  const double atOne = sum(levels());
  ASSERT_GT(atOne, 0.1);
  ASSERT_EQ(face->SetPosition(0, 0, 4, DS3D_IMMEDIATE), DS_OK);
  // This result is dropped on purpose: the rendering carries the sound past the change, and the
  // next call measures the settled level.
  levels();
  // With the default minimum distance of 1 and rolloff of 1, the level at 4 units is 1 / 4 of that
  // at 1.
  EXPECT_NEAR(sum(levels()) / atOne, 0.25, 0.005);
  // Within the minimum distance the level is full; beyond the maximum it falls no further.
  ASSERT_EQ(face->SetPosition(0, 0, 0.5f, DS3D_IMMEDIATE), DS_OK);
  levels();
  EXPECT_NEAR(sum(levels()) / atOne, 1.0, 0.005);
  // With the maximum at 4, a buffer 40 units away sounds as if at 4: 0.25 again, not 1 / 40.
  ASSERT_EQ(face->SetMaxDistance(4, DS3D_IMMEDIATE), DS_OK);
  ASSERT_EQ(face->SetPosition(0, 0, 40, DS3D_IMMEDIATE), DS_OK);
  levels();
  EXPECT_NEAR(sum(levels()) / atOne, 0.25, 0.005);
  EXPECT_EQ(face->SetMinDistance(0, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
}

TEST_F(PositionalTest, ABufferOnTheRightIsHeardOnTheLeftOnceTheListenerTurnsRound) {
  playing3D(4, 0, 0);
  const auto facingAhead = levels();
  EXPECT_GT(facingAhead.second, 2 * facingAhead.first);
  DS3DLISTENER values = listenerValues();
  EXPECT_EQ(values.vOrientFront.z, 1.0f);
  EXPECT_EQ(values.vOrientTop.y, 1.0f);
  // Only the front is reversed while the top stays up. That is a half turn, which brings the
  // buffer at x = 4 to the listener's left.
  values.vOrientFront = {0, 0, -1};
  ASSERT_EQ(listener_->SetAllParameters(&values, DS3D_IMMEDIATE), DS_OK);
  levels();
  const auto turned = levels();
  EXPECT_GT(turned.first, 2 * turned.second);
  // DirectSound's largest rolloff factor is 10.
  values.flRolloffFactor = 11;
  EXPECT_EQ(listener_->SetAllParameters(&values, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
}

TEST_F(PositionalTest, DeferredValuesAreHeardOnlyAfterTheCommit) {
  IDirectSound3DBuffer* face = playing3D(0, 0, 1);
  const double atOne = sum(levels());
  ASSERT_EQ(face->SetPosition(0, 0, 4, DS3D_DEFERRED), DS_OK);
  DS3DLISTENER values = listenerValues();
  // The buffer's position and the listener's rolloff wait for the same commit. The expected 1 / 7
  // needs both: the position alone would give 1 / 4, and the rolloff alone would leave the level
  // at 1 unit unchanged.
  values.flRolloffFactor = 2;
  ASSERT_EQ(listener_->SetAllParameters(&values, DS3D_DEFERRED), DS_OK);
  levels();
  EXPECT_NEAR(sum(levels()) / atOne, 1.0, 0.005);
  ASSERT_EQ(listener_->CommitDeferredSettings(), DS_OK);
  levels();
  // Rolloff 2 at 4 units: 1 / (1 + 2 × 3).
  EXPECT_NEAR(sum(levels()) / atOne, 1.0 / 7, 0.005);
}

TEST_F(PositionalTest, WithItsProcessingOffABufferPlaysAsItIsUntilItIsSwitchedOn) {
  const std::vector<int16_t> samples = tone(4410, 1, 1000, 0.5);
  IDirectSoundBuffer8* buffer = bufferOf(samples, 1, k3DFlags);
  IDirectSound3DBuffer* face = nullptr;
  ASSERT_EQ(buffer->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&face)), DS_OK);
  faces_.push_back(face);
  ASSERT_EQ(face->SetMode(DS3DMODE_DISABLE, DS3D_IMMEDIATE), DS_OK);
  // The position is set at once but must not be heard while the mode is disabled. It matters when
  // processing is switched on below.
  ASSERT_EQ(face->SetPosition(0, 0, 4, DS3D_IMMEDIATE), DS_OK);
  ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  std::vector<float> out = render(2000);
  for (size_t frame = 0; frame < 2000; ++frame) {
    ASSERT_NEAR(out[2 * frame], samples[frame] / 32768.0f, 1e-6) << frame;
    ASSERT_NEAR(out[2 * frame + 1], samples[frame] / 32768.0f, 1e-6) << frame;
  }
  const double flat = sum(levels());
  ASSERT_EQ(face->SetMode(DS3DMODE_NORMAL, DS3D_DEFERRED), DS_OK);
  EXPECT_NEAR(sum(levels()) / flat, 1.0, 0.005);
  ASSERT_EQ(listener_->CommitDeferredSettings(), DS_OK);
  levels();
  // Now 4 units away, and still playing the same data on from where it was.
  EXPECT_LT(sum(levels()) / flat, 0.35);
  // 9 is none of the DirectSound modes, so the check passes only if GetMode writes the value.
  DWORD mode = 9;
  ASSERT_EQ(face->GetMode(&mode), DS_OK);
  EXPECT_EQ(mode, DS3DMODE_NORMAL);
}

}  // namespace
}  // namespace DSoundTesting
