// Enumeration and creation from the profile, the cooperative level, the primary buffer and the checks a
// buffer description passes.
#include <string>
#include <vector>

#include "dsound_testing.h"

namespace DSoundTesting {
namespace {

// One callback's arguments, copied so that a test can read them after the enumeration has
// returned. `hasGuid` keeps a null GUID pointer apart from a GUID value, since `guid` holds
// GUID_NULL for the null one.
struct Enumerated {
  bool hasGuid;
  GUID guid;
  std::string description;
  std::string module;
};

// `context` must point to a vector of Enumerated, and both strings must be non-null because they
// are copied into std::string. TRUE asks for the next device.
BOOL collect(GUID* guid, const char* description, const char* module, void* context) {
  static_cast<std::vector<Enumerated>*>(context)->push_back(
      {guid != nullptr, guid ? *guid : GUID_NULL, description, module});
  return TRUE;
}

class DeviceTest : public LoopbackTest {};

TEST_F(DeviceTest, EnumerationListsTheProfileInOrderWithAGuidForEachNamedDevice) {
  // The entry flagged true is enumerated with a null GUID; a named one gets the GUID that
  // deviceGuid derives from its name. The new profile serves the creations that follow, while
  // `sound_` was opened under the one SetUp set.
  DSound::setProfile({{{"Default", "", true}, {"A", "a.so", false}, {"BC", "bc.so", false}}, true, kRate});
  std::vector<Enumerated> found;
  ASSERT_EQ(DirectSoundEnumerateA(collect, &found), DS_OK);
  ASSERT_EQ(found.size(), 3u);
  EXPECT_FALSE(found[0].hasGuid);
  EXPECT_EQ(found[1].description, "A");
  EXPECT_EQ(found[1].module, "a.so");
  EXPECT_TRUE(found[2].hasGuid);
  EXPECT_EQ(found[2].guid, DSound::deviceGuid("BC"));
  EXPECT_NE(found[1].guid, found[2].guid);

  IDirectSound8* named = nullptr;
  ASSERT_EQ(DirectSoundCreate8(&found[2].guid, &named, nullptr), DS_OK);
  named->Release();
  // A well-formed GUID that matches no profile entry. `named` still holds the released pointer
  // here, so the null check below proves that the failed call clears its output.
  const GUID unknown = DSound::deviceGuid("nowhere");
  EXPECT_EQ(DirectSoundCreate8(&unknown, &named, nullptr), DSERR_NODRIVER);
  EXPECT_EQ(named, nullptr);
}

TEST_F(DeviceTest, AFalseAnswerEndsTheEnumeration) {
  DSound::setProfile({{{"A", "", false}, {"B", "", false}}, true, kRate});
  int calls = 0;
  // A lambda that captures nothing converts to the plain function pointer the call takes, so the
  // counter has to travel through the context. With two devices listed, a count of 1 shows that
  // the second was not offered.
  DirectSoundEnumerateA([](GUID*, const char*, const char*, void* context) -> BOOL {
    ++*static_cast<int*>(context);
    return FALSE;
  }, &calls);
  EXPECT_EQ(calls, 1);
}

TEST_F(DeviceTest, InjectedResultsComeOnceEachAndThenTheCallsWork) {
  // An injection without a count is used up by one call: the first creation fails and the same
  // call then succeeds. `sound_` already exists and is not touched.
  DSound::injectResult(DSound::Injected::Create, DSERR_NODRIVER);
  IDirectSound8* other = nullptr;
  EXPECT_EQ(DirectSoundCreate8(nullptr, &other, nullptr), DSERR_NODRIVER);
  ASSERT_EQ(DirectSoundCreate8(nullptr, &other, nullptr), DS_OK);
  // The count of 2 makes two calls fail and lets the third through. The window handle 1 merely has
  // to be non-null; the null handle after it is refused with no injection left.
  DSound::injectResult(DSound::Injected::CooperativeLevel, DSERR_ALLOCATED, 2);
  EXPECT_EQ(other->SetCooperativeLevel(reinterpret_cast<HWND>(1), DSSCL_PRIORITY), DSERR_ALLOCATED);
  EXPECT_EQ(other->SetCooperativeLevel(reinterpret_cast<HWND>(1), DSSCL_PRIORITY), DSERR_ALLOCATED);
  EXPECT_EQ(other->SetCooperativeLevel(reinterpret_cast<HWND>(1), DSSCL_PRIORITY), DS_OK);
  EXPECT_EQ(other->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DSERR_INVALIDPARAM);
  other->Release();
}

TEST_F(DeviceTest, ThePrimaryFormatIsSetAtPriorityLevelOnly) {
  // A primary buffer is described with zero bytes and no format; its format is given later through
  // SetFormat.
  DSBUFFERDESC description{sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D, 0, 0, nullptr,
                           DS3DALG_DEFAULT};
  IDirectSoundBuffer* primary = nullptr;
  ASSERT_EQ(sound_->CreateSoundBuffer(&description, &primary, nullptr), DS_OK);
  const WAVEFORMATEX wanted = pcm(1, 22050, 8);
  // SetUp left the device at DSSCL_NORMAL, which is below the level SetFormat needs.
  EXPECT_EQ(primary->SetFormat(&wanted), DSERR_PRIOLEVELNEEDED);

  ASSERT_EQ(sound_->SetCooperativeLevel(reinterpret_cast<HWND>(1), DSSCL_PRIORITY), DS_OK);
  // Injected only after the level is raised, so that the level check cannot be what refuses the
  // call. The next identical call goes through, and GetFormat must then answer 22050 Hz, one
  // channel, 8 bits.
  DSound::injectResult(DSound::Injected::PrimaryFormat, DSERR_BADFORMAT);
  EXPECT_EQ(primary->SetFormat(&wanted), DSERR_BADFORMAT);
  EXPECT_EQ(primary->SetFormat(&wanted), DS_OK);
  WAVEFORMATEX format{};
  ASSERT_EQ(primary->GetFormat(&format, sizeof format, nullptr), DS_OK);
  EXPECT_EQ(format.nSamplesPerSec, 22050u);
  EXPECT_EQ(format.nChannels, 1);
  EXPECT_EQ(format.wBitsPerSample, 8);

  // The listener is a face of the primary buffer and keeps it alive.
  IDirectSound3DListener* listener = nullptr;
  ASSERT_EQ(primary->QueryInterface(IID_IDirectSound3DListener, reinterpret_cast<void**>(&listener)), S_OK);
  // Release returns the count the two interfaces share: the listener's reference leaves 1, and
  // giving that up leaves 0.
  EXPECT_EQ(primary->Release(), 1u);
  EXPECT_EQ(listener->Release(), 0u);
}

TEST_F(DeviceTest, DescriptionsThePlatformRefuses) {
  struct Case {
    const char* what;
    DWORD flags;
    WAVEFORMATEX format;
    DWORD bytes;
    HRESULT result;
  };
  const WAVEFORMATEX mono = pcm(1);
  const WAVEFORMATEX stereo = pcm(2);
  // The format tag stays PCM despite the variable's name, so the sample size of 32 bits is what
  // gets it refused.
  WAVEFORMATEX float32 = pcm(1, kRate, 32);
  WAVEFORMATEX badBlock = mono;
  // Mono at 16 bits has blocks of 2 bytes; 4 contradicts the channels and bits, which are
  // themselves valid.
  badBlock.nBlockAlign = 4;
  // 88200 bytes a second * 150 / 1000 = 13230 bytes. The refused row is one 2-byte frame below
  // that, so the two effect rows pin the limit from both sides.
  const DWORD ms150 = mono.nAvgBytesPerSec * 150 / 1000;
  const Case cases[] = {
      {"effects under 150 ms", DSBCAPS_CTRLFX, mono, ms150 - 2, DSERR_BUFFERTOOSMALL},
      {"effects at 150 ms", DSBCAPS_CTRLFX, mono, ms150, DS_OK},
      {"3-D stereo", DSBCAPS_CTRL3D, stereo, 4000, DSERR_INVALIDPARAM},
      {"3-D with pan", DSBCAPS_CTRL3D | DSBCAPS_CTRLPAN, mono, 4000, DSERR_INVALIDPARAM},
      {"32 bits", 0, float32, 4000, DSERR_BADFORMAT},
      {"wrong block", 0, badBlock, 4000, DSERR_BADFORMAT},
      {"too small", 0, mono, 2, DSERR_INVALIDPARAM},
      {"too large", 0, mono, DSBSIZE_MAX + 1, DSERR_INVALIDPARAM},
      {"both locations", DSBCAPS_LOCHARDWARE | DSBCAPS_LOCSOFTWARE, mono, 4000, DSERR_INVALIDPARAM},
  };
  for (const Case& test : cases) {
    // The description takes a pointer to a mutable format and the table is const, hence a copy for
    // each case.
    WAVEFORMATEX format = test.format;
    DSBUFFERDESC description{sizeof(DSBUFFERDESC), test.flags, test.bytes, 0, &format, DS3DALG_DEFAULT};
    IDirectSoundBuffer* buffer = nullptr;
    EXPECT_EQ(sound_->CreateSoundBuffer(&description, &buffer, nullptr), test.result) << test.what;
    if (buffer) buffer->Release();
  }
  WAVEFORMATEX format = mono;
  // Everything but the structure size, one byte short, is acceptable, so the size alone causes the
  // refusal.
  DSBUFFERDESC shortDescription{sizeof(DSBUFFERDESC) - 1, 0, 4000, 0, &format, DS3DALG_DEFAULT};
  IDirectSoundBuffer* buffer = nullptr;
  EXPECT_EQ(sound_->CreateSoundBuffer(&shortDescription, &buffer, nullptr), DSERR_INVALIDPARAM);
}

TEST_F(DeviceTest, BuffersAnswerTheFacesOfTheirCapabilities) {
  // `plain` has volume control only, the default of makeBuffer; `positional` has 3-D and deferred
  // location but no volume control. The checks below depend on these differences.
  IDirectSoundBuffer8* plain = makeBuffer(pcm(1), 4000);
  IDirectSoundBuffer8* positional = makeBuffer(pcm(1), 4000, DSBCAPS_CTRL3D | DSBCAPS_LOCDEFER);
  IDirectSound3DBuffer* face = nullptr;
  EXPECT_EQ(plain->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&face)), E_NOINTERFACE);
  ASSERT_EQ(positional->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&face)), S_OK);
  // 9 is no 3-D mode, so the comparison passes only if GetMode writes its answer.
  DWORD mode = 9;
  EXPECT_EQ(face->SetMode(DS3DMODE_DISABLE, DS3D_IMMEDIATE), DS_OK);
  EXPECT_EQ(face->GetMode(&mode), DS_OK);
  EXPECT_EQ(mode, DS3DMODE_DISABLE);
  face->Release();

  // Resources can be acquired only for a buffer made with DSBCAPS_LOCDEFER, which `plain` lacks.
  EXPECT_EQ(plain->AcquireResources(DSBPLAY_LOCHARDWARE, 0, nullptr), DSERR_INVALIDCALL);
  DSound::injectResult(DSound::Injected::AcquireResources, DS_NO_VIRTUALIZATION);
  EXPECT_EQ(positional->AcquireResources(DSBPLAY_LOCHARDWARE, 0, nullptr), DS_NO_VIRTUALIZATION);
  EXPECT_EQ(positional->AcquireResources(DSBPLAY_LOCSOFTWARE, 0, nullptr), DS_OK);
  DWORD status = 0;
  ASSERT_EQ(positional->GetStatus(&status), DS_OK);
  // The exact comparison also shows that acquiring resources does not set the playing flag.
  EXPECT_EQ(status, DSBSTATUS_LOCSOFTWARE);

  EXPECT_EQ(plain->SetFrequency(22050), DSERR_CONTROLUNAVAIL);
  // -100 lies within the volume range, so the refusal comes from the missing DSBCAPS_CTRLVOLUME.
  // The two calls after it are one step outside the range of -10000 to 0 on a buffer that has the
  // control.
  EXPECT_EQ(positional->SetVolume(-100), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(plain->SetVolume(-10001), DSERR_INVALIDPARAM);
  EXPECT_EQ(plain->SetVolume(1), DSERR_INVALIDPARAM);
}

TEST_F(DeviceTest, LockGivesTheBufferMemoryWrappingAtTheEnd) {
  IDirectSoundBuffer8* buffer = makeBuffer(pcm(1), 1000);
  void* part1 = nullptr;
  void* part2 = nullptr;
  DWORD bytes1 = 0, bytes2 = 0;
  // 800 + 400 passes the end at 1000, so the lock splits into 200 bytes up to the end and 200 from
  // the start. The pointers lie 800 bytes apart because both point into the same memory.
  ASSERT_EQ(buffer->Lock(800, 400, &part1, &bytes1, &part2, &bytes2, 0), DS_OK);
  EXPECT_EQ(bytes1, 200u);
  EXPECT_EQ(bytes2, 200u);
  EXPECT_EQ(static_cast<char*>(part1) - static_cast<char*>(part2), 800);
  EXPECT_EQ(buffer->Unlock(part1, bytes1, part2, bytes2), DS_OK);
  // A range that wraps is refused when the caller gives no place for the second part. In the next
  // call the offset equals the buffer's size, and the last valid one is 999.
  EXPECT_EQ(buffer->Lock(800, 400, &part1, &bytes1, nullptr, nullptr, 0), DSERR_INVALIDPARAM);
  EXPECT_EQ(buffer->Lock(1000, 4, &part1, &bytes1, &part2, &bytes2, 0), DSERR_INVALIDPARAM);
  // With this flag the byte count of 0 is ignored. `part2` still holds the earlier pointer, so the
  // call itself must set it to null.
  ASSERT_EQ(buffer->Lock(0, 0, &part1, &bytes1, &part2, &bytes2, DSBLOCK_ENTIREBUFFER), DS_OK);
  EXPECT_EQ(bytes1, 1000u);
  EXPECT_EQ(part2, nullptr);
  // A new 16-bit buffer is silent.
  EXPECT_EQ(static_cast<int16_t*>(part1)[499], 0);
  EXPECT_EQ(buffer->Unlock(static_cast<char*>(part1) + 1, 1000, nullptr, 0), DSERR_INVALIDPARAM);
}

TEST_F(DeviceTest, TheRecorderSeesWhatChangesTheSound) {
  // Started after SetUp, so the device's creation and level stay out of the record. The
  // QueryInterface and Release calls inside makeBuffer leave no entry either.
  DSound::startRecording();
  IDirectSoundBuffer8* buffer = makeBuffer(pcm(1), 4000);
  buffer->SetVolume(-2000);
  buffer->Play(0, 0, DSBPLAY_LOOPING);
  buffer->SetCurrentPosition(100);
  buffer->Stop();
  WAVEFORMATEX format = pcm(1);
  // 100 bytes are far below the 150 ms an effect buffer needs. The refused call is recorded
  // without a buffer number, with the result DSERR_BUFFERTOOSMALL, 0x887800b4.
  DSBUFFERDESC description{sizeof(DSBUFFERDESC), DSBCAPS_CTRLFX, 100, 0, &format, DS3DALG_DEFAULT};
  IDirectSoundBuffer* refused = nullptr;
  sound_->CreateSoundBuffer(&description, &refused, nullptr);
  const std::vector<std::string> expected = {
      "buffer 1: CreateSoundBuffer flags=0x80 bytes=4000 channels=1 rate=44100 bits=16",
      "buffer 1: SetVolume -2000",
      "buffer 1: Play looping",
      "buffer 1: SetCurrentPosition 100",
      "buffer 1: Stop",
      "CreateSoundBuffer flags=0x200 bytes=100 refused 0x887800b4",
  };
  EXPECT_EQ(DSound::recordedCalls(), expected);
}

TEST_F(DeviceTest, ANonLoopbackDeviceDoesNotRenderIntoMemory) {
  float frames[2];
  EXPECT_EQ(DSound::renderLoopback(sound_, frames, 1), DS_OK);
  DSound::setProfile({{{"Default", "", true}}, false, kRate});
  IDirectSound8* system = nullptr;
  // A machine without sound output cannot open the system device; the check is then skipped rather
  // than failed.
  if (DirectSoundCreate8(nullptr, &system, nullptr) == DS_OK) {
    EXPECT_EQ(DSound::renderLoopback(system, frames, 1), DSERR_INVALIDCALL);
    system->Release();
  }
}

}  // namespace
}  // namespace DSoundTesting
