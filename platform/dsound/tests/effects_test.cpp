// A buffer's effect: setting and removing it, reaching it through its interface, its values and presets,
// and what it does to the sound.
#include "dsound/effects.h"
#include "dsound_testing.h"

namespace DSoundTesting {
namespace {

// SetFX is refused on a buffer made without DSBCAPS_CTRLFX, and such a buffer must hold at least
// 150 ms, so the tests here use a quarter of a second or more.
constexpr DWORD kFxFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLFX;

// Adds the usual steps of an effect test: make a buffer with kFxFlags, set one effect, fetch its
// interface and change its values. Buffers stay owned by the base fixture, but an interface from
// effectOf must be released by the test.
class EffectsTest : public LoopbackTest {
 protected:
  static HRESULT setEffect(IDirectSoundBuffer8* buffer, const GUID& classId) {
    DSEFFECTDESC effect{sizeof(DSEFFECTDESC), 0, classId, 0, 0};
    // 99 marks a result the call did not write. Success must report a software effect and an
    // unregistered class must report unknown; after another failure the 99 must still be there.
    DWORD result = 99;
    const HRESULT set = buffer->SetFX(1, &effect, &result);
    EXPECT_EQ(result, SUCCEEDED(set) ? DSFXR_LOCSOFTWARE : set == REGDB_E_CLASSNOTREG ? DSFXR_UNKNOWN : 99u);
    return set;
  }
  // `Face` must be the type that `interfaceId` names, since the pointer passes through void**
  // unchecked. GUID_All_Objects with index 0 finds the buffer's effect whatever its class.
  template <class Face>
  static Face* effectOf(IDirectSoundBuffer8* buffer, const GUID& interfaceId) {
    Face* face = nullptr;
    EXPECT_EQ(buffer->GetObjectInPath(GUID_All_Objects, 0, interfaceId, reinterpret_cast<void**>(&face)), DS_OK);
    return face;
  }
  // Half a second: a burst of 2205 frames of tone, then silence.
  IDirectSoundBuffer8* burst() {
    std::vector<int16_t> samples = tone(kRate / 2, 1, 500, 0.5);
    // 2205 frames are 50 ms, shorter than the 100 ms echoes used below, so a burst and its echo do
    // not overlap.
    std::fill(samples.begin() + 2205, samples.end(), 0);
    return bufferOf(samples, 1, kFxFlags);
  }
};

TEST_F(EffectsTest, OneEffectIsSetReachedThroughItsInterfaceAndRemoved) {
  IDirectSoundBuffer8* plain = bufferOf(std::vector<int16_t>(kRate, 0), 1);
  DSEFFECTDESC chorus{sizeof(DSEFFECTDESC), 0, GUID_DSFX_STANDARD_CHORUS, 0, 0};
  EXPECT_EQ(plain->SetFX(1, &chorus, nullptr), DSERR_CONTROLUNAVAIL);

  IDirectSoundBuffer8* buffer = bufferOf(std::vector<int16_t>(kRate, 0), 1, kFxFlags);
  void* none = nullptr;
  EXPECT_EQ(buffer->GetObjectInPath(GUID_All_Objects, 0, IID_IDirectSoundFXChorus, &none), DSERR_OBJECTNOTFOUND);
  EXPECT_EQ(setEffect(buffer, GUID_NULL), REGDB_E_CLASSNOTREG);
  // A buffer takes one effect at a time; an array of two is refused even though each entry is
  // valid.
  DSEFFECTDESC two[2] = {chorus, chorus};
  EXPECT_EQ(buffer->SetFX(2, two, nullptr), DSERR_UNSUPPORTED);
  ASSERT_EQ(setEffect(buffer, GUID_DSFX_STANDARD_CHORUS), DS_OK);
  // The three lookups fail for different reasons: a class the buffer does not have, the right
  // class asked for another effect's interface, and an index past its only effect.
  EXPECT_EQ(buffer->GetObjectInPath(GUID_DSFX_STANDARD_ECHO, 0, IID_IDirectSoundFXEcho, &none),
            DSERR_OBJECTNOTFOUND);
  EXPECT_EQ(buffer->GetObjectInPath(GUID_DSFX_STANDARD_CHORUS, 0, IID_IDirectSoundFXEcho, &none), E_NOINTERFACE);
  EXPECT_EQ(buffer->GetObjectInPath(GUID_DSFX_STANDARD_CHORUS, 1, IID_IDirectSoundFXChorus, &none),
            DSERR_OBJECTNOTFOUND);

  IDirectSoundFXChorus* face = effectOf<IDirectSoundFXChorus>(buffer, IID_IDirectSoundFXChorus);
  ASSERT_NE(face, nullptr);
  DSFXChorus values{};
  ASSERT_EQ(face->GetAllParameters(&values), DS_OK);
  EXPECT_EQ(values.fWetDryMix, 50);
  EXPECT_EQ(values.fDelay, 16);
  EXPECT_EQ(values.lPhase, 3);
  // Feedback runs from -99 to 99, so -100 is the nearest value refused. The values are then read
  // into a fresh structure to show that the accepted one was stored.
  values.fFeedback = -100;
  EXPECT_EQ(face->SetAllParameters(&values), DSERR_INVALIDPARAM);
  values.fFeedback = -99;
  ASSERT_EQ(face->SetAllParameters(&values), DS_OK);
  DSFXChorus read{};
  face->GetAllParameters(&read);
  EXPECT_EQ(read.fFeedback, -99);

  // Removed, the effect no longer answers through the buffer; the interface held stays usable.
  ASSERT_EQ(buffer->SetFX(0, nullptr, nullptr), DS_OK);
  EXPECT_EQ(buffer->GetObjectInPath(GUID_All_Objects, 0, IID_IDirectSoundFXChorus, &none), DSERR_OBJECTNOTFOUND);
  EXPECT_EQ(face->SetAllParameters(&values), DS_OK);
  face->Release();
}

TEST_F(EffectsTest, EachEffectAnswersItsDefaultValues) {
  IDirectSoundBuffer8* buffer = bufferOf(std::vector<int16_t>(kRate, 0), 1, kFxFlags);
  ASSERT_EQ(setEffect(buffer, GUID_DSFX_STANDARD_ECHO), DS_OK);
  DSFXEcho echo{};
  IDirectSoundFXEcho* echoFace = effectOf<IDirectSoundFXEcho>(buffer, IID_IDirectSoundFXEcho);
  echoFace->GetAllParameters(&echo);
  echoFace->Release();
  EXPECT_EQ(echo.fLeftDelay, 500);
  EXPECT_EQ(echo.lPanDelay, 0);
  // Setting another effect replaces the one before it; no removal is needed in between.
  ASSERT_EQ(setEffect(buffer, GUID_DSFX_STANDARD_GARGLE), DS_OK);
  DSFXGargle gargle{};
  IDirectSoundFXGargle* gargleFace = effectOf<IDirectSoundFXGargle>(buffer, IID_IDirectSoundFXGargle);
  gargleFace->GetAllParameters(&gargle);
  // The wave shapes are 0 and 1, so 2 is the first value refused. The rate checked below was read
  // before this change and is the default of 20 Hz.
  gargle.dwWaveShape = 2;
  EXPECT_EQ(gargleFace->SetAllParameters(&gargle), DSERR_INVALIDPARAM);
  gargleFace->Release();
  EXPECT_EQ(gargle.dwRateHz, 20u);
  // These are only checked for being accepted. The waves reverb has to come last, because the
  // lines after the loop read the values of the effect that is left on the buffer.
  for (const GUID* classId : {&GUID_DSFX_STANDARD_COMPRESSOR, &GUID_DSFX_STANDARD_DISTORTION,
                              &GUID_DSFX_STANDARD_FLANGER, &GUID_DSFX_STANDARD_PARAMEQ, &GUID_DSFX_WAVES_REVERB}) {
    EXPECT_EQ(setEffect(buffer, *classId), DS_OK);
  }
  DSFXWavesReverb waves{};
  IDirectSoundFXWavesReverb* wavesFace = effectOf<IDirectSoundFXWavesReverb>(buffer, IID_IDirectSoundFXWavesReverb);
  wavesFace->GetAllParameters(&waves);
  wavesFace->Release();
  EXPECT_EQ(waves.fReverbTime, 1000);
}

TEST_F(EffectsTest, ReverbPresetsAreTheEnvironmentsInOrderAndZeroIsTheDefault) {
  IDirectSoundBuffer8* buffer = bufferOf(std::vector<int16_t>(kRate, 0), 1, kFxFlags);
  ASSERT_EQ(setEffect(buffer, GUID_DSFX_STANDARD_I3DL2REVERB), DS_OK);
  IDirectSoundFXI3DL2Reverb* reverb = effectOf<IDirectSoundFXI3DL2Reverb>(buffer, IID_IDirectSoundFXI3DL2Reverb);
  DSFXI3DL2Reverb first{};
  // Read before any preset is set, these defaults share their decay time and room with preset 0 in
  // the table below.
  reverb->GetAllParameters(&first);
  EXPECT_EQ(first.lRoom, -1000);
  EXPECT_EQ(first.lReflections, -2602);
  EXPECT_EQ(first.lReverb, 200);
  EXPECT_FLOAT_EQ(first.flDecayTime, 1.49f);

  struct Case {
    DWORD preset;
    float decayTime;
    LONG room;
  };
  // Hangar decays over 10.05 s; underwater over 1.49 s with its room 1000 hundredths of a decibel lower.
  for (const Case& test : {Case{11, 10.05f, -1000}, Case{23, 1.49f, -1000}, Case{0, 1.49f, -1000}}) {
    ASSERT_EQ(reverb->SetPreset(test.preset), DS_OK);
    DSFXI3DL2Reverb values{};
    reverb->GetAllParameters(&values);
    EXPECT_FLOAT_EQ(values.flDecayTime, test.decayTime) << test.preset;
    EXPECT_EQ(values.lRoom, test.room) << test.preset;
    // 99 is no preset number, so a GetPreset that writes nothing fails the comparison.
    DWORD preset = 99;
    reverb->GetPreset(&preset);
    EXPECT_EQ(preset, test.preset);
  }
  DSFXI3DL2Reverb underwater{};
  reverb->SetPreset(23);
  reverb->GetAllParameters(&underwater);
  // Preset 23 has the same decay time and room as the default in the table above, so the
  // high-frequency room level is what tells it apart.
  EXPECT_EQ(underwater.lRoomHF, -4000);
  // Presets run from 0 to 23.
  EXPECT_EQ(reverb->SetPreset(24), DSERR_INVALIDPARAM);
  reverb->Release();
}

TEST_F(EffectsTest, AReverbLeavesADecayingTailAfterTheBurst) {
  IDirectSoundBuffer8* dry = burst();
  ASSERT_EQ(dry->Play(0, 0, 0), DS_OK);
  // Renders the whole half second, so the dry buffer has ended before the wet one plays and adds
  // nothing to its measurement. Its burst ends at frame 2205, and from frame 4000 on the output
  // must be exactly silent.
  const std::vector<float> without = render(kRate / 2);
  EXPECT_EQ(rms(without, 0, 4000), 0.0);

  IDirectSoundBuffer8* wet = burst();
  ASSERT_EQ(setEffect(wet, GUID_DSFX_STANDARD_I3DL2REVERB), DS_OK);
  IDirectSoundFXI3DL2Reverb* reverb = effectOf<IDirectSoundFXI3DL2Reverb>(wet, IID_IDirectSoundFXI3DL2Reverb);
  ASSERT_EQ(reverb->SetPreset(DSFX_I3DL2_ENVIRONMENT_PRESET_HANGAR), DS_OK);
  reverb->Release();
  ASSERT_EQ(wet->Play(0, 0, 0), DS_OK);
  const std::vector<float> with = render(kRate);
  // The windows cover 100 to 200 ms and 700 to 800 ms. The burst ends at 50 ms and the buffer
  // itself at 500 ms, so the later window holds only what the reverb still gives off after its
  // source has stopped.
  const double early = rms(with, 0, 4410, 4410);
  const double late = rms(with, 0, 30870, 4410);
  EXPECT_GT(early, 0.005);
  EXPECT_GT(late, 0.0005);
  EXPECT_LT(late, early);
}

TEST_F(EffectsTest, AnEchoAllWetRepeatsTheBurstAfterItsDelayAndNotBefore) {
  IDirectSoundBuffer8* buffer = burst();
  ASSERT_EQ(setEffect(buffer, GUID_DSFX_STANDARD_ECHO), DS_OK);
  IDirectSoundFXEcho* echo = effectOf<IDirectSoundFXEcho>(buffer, IID_IDirectSoundFXEcho);
  // All wet, no feedback, 100 ms on both sides and no pan swap: the output should hold one copy of
  // the burst, 4410 frames late, and no direct sound.
  const DSFXEcho values{100, 0, 100, 100, 0};
  ASSERT_EQ(echo->SetAllParameters(&values), DS_OK);
  echo->Release();
  ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
  const std::vector<float> out = render(kRate / 2);
  // Frames 200 to 2199 lie inside the burst, and the same window moved by 4410 lies inside its
  // echo. Adding both channels makes the check independent of which side carries the sound.
  const double during = rms(out, 0, 200, 2000) + rms(out, 1, 200, 2000);
  const double echoed = rms(out, 0, 4410 + 200, 2000) + rms(out, 1, 4410 + 200, 2000);
  EXPECT_LT(during, 0.01);
  EXPECT_GT(echoed, 0.05);
}

TEST_F(EffectsTest, AnEffectHearsAMonoBufferAtItsLevelWhetherItPlaysAroundTheListenerOrNot) {
  // Played from its place the buffer reaches the effect as one channel, else carried in both.
  std::vector<int16_t> click(kRate / 4, 0);
  // Half of full scale in a single frame, so the level can be read from one output frame.
  click[1500] = 16384;
  for (DWORD mode : {DS3DMODE_NORMAL, DS3DMODE_DISABLE}) {
    SCOPED_TRACE(mode);
    IDirectSoundBuffer8* buffer = bufferOf(click, 1, kFxFlags | DSBCAPS_CTRL3D);
    ASSERT_EQ(setEffect(buffer, GUID_DSFX_STANDARD_ECHO), DS_OK);
    IDirectSoundFXEcho* echo = effectOf<IDirectSoundFXEcho>(buffer, IID_IDirectSoundFXEcho);
    const DSFXEcho values{100, 0, 50, 50, 0};
    ASSERT_EQ(echo->SetAllParameters(&values), DS_OK);
    echo->Release();
    IDirectSound3DBuffer* placed = nullptr;
    ASSERT_EQ(buffer->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&placed)), DS_OK);
    // Straight ahead at distance 1, which is the default minimum distance: neither side is
    // favoured and distance takes nothing off, so both modes should give the same level.
    ASSERT_EQ(placed->SetPosition(0, 0, 1, DS3D_IMMEDIATE), DS_OK);
    ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
    // Switched while it plays, before the click.
    render(1000);
    ASSERT_EQ(placed->SetMode(mode, DS3D_IMMEDIATE), DS_OK);
    placed->Release();
    const std::vector<float> out = render(3000);
    // The click at 1500 returns 50 ms later, 2205 frames, and the first render already took 1000:
    // frame 2705 of the 3000 rendered here.
    const size_t echoed = 1500 + kRate / 20 - 1000;
    EXPECT_NEAR(out[2 * echoed], 0.5f, 1e-5);
    EXPECT_NEAR(out[2 * echoed + 1], 0.5f, 1e-5);
    // The buffer lives until TearDown, so it is stopped to keep it out of the next mode's render.
    ASSERT_EQ(buffer->Stop(), DS_OK);
  }
}

TEST_F(EffectsTest, EveryReverbTimeAndHighFrequencyRatioPlays) {
  // The mixer must take any valid pair: some made it stop the program, the waves reverb's defaults among them.
  IDirectSoundBuffer8* buffer = bufferOf(tone(kRate / 2, 1, 500, 0.5), 1, kFxFlags);
  // Looping keeps the source sounding while the effects are exchanged under it over the 56 pairs.
  ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  for (float seconds : {0.1f, 0.3f, 0.5f, 0.7f, 1.0f, 1.5f, 3.0f, 20.0f}) {
    for (float ratio : {0.001f, 0.1f, 0.11f, 0.13f, 0.2f, 0.5f, 0.999f}) {
      SCOPED_TRACE(testing::Message() << seconds << " s, ratio " << ratio);
      ASSERT_EQ(setEffect(buffer, GUID_DSFX_WAVES_REVERB), DS_OK);
      IDirectSoundFXWavesReverb* waves = effectOf<IDirectSoundFXWavesReverb>(buffer, IID_IDirectSoundFXWavesReverb);
      // This reverb takes its time in milliseconds, up to 3000, so the 20 s case is played as 3 s
      // here and at full length only by the other reverb.
      const DSFXWavesReverb values{0, 0, std::min(seconds * 1000, 3000.0f), ratio};
      ASSERT_EQ(waves->SetAllParameters(&values), DS_OK);
      waves->Release();
      EXPECT_GT(rms(render(512), 0), 0.1);
      // The I3DL2 reverb's ratio starts at 0.1, so 0.001 is tried on the waves reverb only.
      if (ratio < 0.1f) continue;
      ASSERT_EQ(setEffect(buffer, GUID_DSFX_STANDARD_I3DL2REVERB), DS_OK);
      IDirectSoundFXI3DL2Reverb* room = effectOf<IDirectSoundFXI3DL2Reverb>(buffer, IID_IDirectSoundFXI3DL2Reverb);
      DSFXI3DL2Reverb i3dl2{};
      // Starts from the effect's own values, so that only the decay time and the ratio vary.
      room->GetAllParameters(&i3dl2);
      i3dl2.flDecayTime = seconds;
      i3dl2.flDecayHFRatio = ratio;
      ASSERT_EQ(room->SetAllParameters(&i3dl2), DS_OK);
      room->Release();
      EXPECT_GT(rms(render(512), 0), 0.1);
    }
  }
}

TEST_F(EffectsTest, BuffersWhoseEffectsPlayAlikeShareOneSlotAndEachIsHeardThroughIt) {
  // Two all-wet echoes of 100 ms on bursts a quarter of a second apart.
  std::vector<int16_t> later = tone(kRate / 2, 1, 500, 0.5);
  // Moves the second burst to frames 11025 to 13229, clear of the first burst and of its echo at
  // 4410, so that each echo can be told apart by its place.
  std::fill(later.begin(), later.begin() + 11025, 0);
  std::fill(later.begin() + 11025 + 2205, later.end(), 0);
  IDirectSoundBuffer8* first = burst();
  IDirectSoundBuffer8* second = bufferOf(later, 1, kFxFlags);
  const auto echoOf = [](IDirectSoundBuffer8* buffer, float delay) {
    IDirectSoundFXEcho* echo = effectOf<IDirectSoundFXEcho>(buffer, IID_IDirectSoundFXEcho);
    const DSFXEcho values{100, 0, delay, delay, 0};
    EXPECT_EQ(echo->SetAllParameters(&values), DS_OK);
    echo->Release();
  };
  for (IDirectSoundBuffer8* buffer : {first, second}) {
    ASSERT_EQ(setEffect(buffer, GUID_DSFX_STANDARD_ECHO), DS_OK);
    echoOf(buffer, 100);
  }
  EXPECT_EQ(DSound::effectSlotCount(sound_), 0u);  // none plays yet
  // Measures 1800 frames starting 200 after `frame`, which stays inside a burst of 2205 that
  // begins there.
  const auto heardAt = [](const std::vector<float>& out, size_t frame) {
    return rms(out, 0, frame + 200, 1800) + rms(out, 1, frame + 200, 1800);
  };
  // Restarts both buffers from the beginning. The slots are counted after this because a buffer
  // takes one when it plays.
  const auto playBoth = [&] {
    for (IDirectSoundBuffer8* buffer : {first, second}) {
      EXPECT_EQ(buffer->SetCurrentPosition(0), DS_OK);
      EXPECT_EQ(buffer->Play(0, 0, 0), DS_OK);
    }
  };
  playBoth();
  EXPECT_EQ(DSound::effectSlotCount(sound_), 1u);
  std::vector<float> out = render(kRate / 2);
  EXPECT_LT(heardAt(out, 0) + heardAt(out, 11025), 0.01);  // all wet: the bursts are not heard themselves
  EXPECT_GT(heardAt(out, 4410), 0.05);
  // The second burst starts at 11025, so its echo is due at 15435. Hearing both shows that sharing
  // a slot drops neither buffer.
  EXPECT_GT(heardAt(out, 11025 + 4410), 0.05);

  // Values of its own take the buffer to a slot of its own when it plays; the same values again, back to
  // the shared one, at once while it plays.
  echoOf(second, 200);
  playBoth();
  EXPECT_EQ(DSound::effectSlotCount(sound_), 2u);
  // Only the first 11025 frames are rendered, which stops just where the second burst begins; the
  // next render starts with it.
  out = render(kRate / 4);
  EXPECT_GT(heardAt(out, 4410), 0.05);
  echoOf(second, 100);
  EXPECT_EQ(DSound::effectSlotCount(sound_), 1u);
  echoOf(second, 200);
  EXPECT_EQ(DSound::effectSlotCount(sound_), 2u);
  out = render(kRate / 4);
  // With 200 ms the echo is due at 8820. Silence at 4410 shows that the shared slot's 100 ms no
  // longer applies to this buffer.
  EXPECT_LT(heardAt(out, 4410), 0.01);
  EXPECT_GT(heardAt(out, 8820), 0.05);

  // A distortion acts on each buffer's sound alone: a slot each.
  for (IDirectSoundBuffer8* buffer : {first, second}) ASSERT_EQ(setEffect(buffer, GUID_DSFX_STANDARD_DISTORTION), DS_OK);
  playBoth();
  EXPECT_EQ(DSound::effectSlotCount(sound_), 2u);
  // Both buffers may still be playing; removing their effects must give the slots back without a
  // stop.
  for (IDirectSoundBuffer8* buffer : {first, second}) ASSERT_EQ(buffer->SetFX(0, nullptr, nullptr), DS_OK);
  EXPECT_EQ(DSound::effectSlotCount(sound_), 0u);
}

}  // namespace
}  // namespace DSoundTesting
