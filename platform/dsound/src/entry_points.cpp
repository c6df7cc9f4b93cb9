// The layer's functions: enumeration and creation from the device profile, and the test face.
#include <cstdint>

#include "dsound/test_face.h"
#include "layer_state.h"
#include "sound_device.h"

namespace DSound {

// FNV-1a over the description, spread over the sixteen bytes: the same name gives the same GUID in every run.
GUID deviceGuid(const std::string& description) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (unsigned char c : description) hash = (hash ^ c) * 0x100000001b3ull;
  // A second round over the finished hash gives data4 eight bytes of its own, instead of repeating
  // those already used in the first three fields.
  const uint64_t second = (hash ^ 0x9e3779b97f4a7c15ull) * 0x100000001b3ull;
  GUID guid{static_cast<uint32_t>(hash), static_cast<uint16_t>(hash >> 32), static_cast<uint16_t>(hash >> 48), {}};
  // Lowest byte first: data4[0] takes bits 0 to 7 of second, data4[7] takes bits 56 to 63.
  for (int i = 0; i < 8; ++i) guid.data4[i] = static_cast<uint8_t>(second >> (8 * i));
  return guid;
}

void setProfile(const DeviceProfile& profile) { LayerState::the().setProfile(profile); }
void resetProfile() { LayerState::the().resetProfile(); }

HRESULT renderLoopback(IDirectSound8* sound, float* stereoFrames, DWORD frames) {
  if (!sound) return DSERR_INVALIDPARAM;
  // The cast checks nothing at run time: sound has to be a SoundDevice, as the objects from
  // DirectSoundCreate8 are.
  return static_cast<SoundDevice*>(sound)->renderLoopback(stereoFrames, frames);
}

std::vector<IDirectSound8*> liveDevices() { return LayerState::the().devices(); }

size_t effectSlotCount(IDirectSound8* sound) {
  return sound ? static_cast<SoundDevice*>(sound)->effectSlots().count() : 0;
}

void startRecording() { LayerState::the().setRecording(true); }
void stopRecording() { LayerState::the().setRecording(false); }
std::vector<std::string> recordedCalls() { return LayerState::the().recordedCalls(); }
void clearRecord() { LayerState::the().clearRecord(); }

void injectResult(Injected call, HRESULT result, unsigned times) { LayerState::the().inject(call, result, times); }
void clearInjections() { LayerState::the().clearInjections(); }
void loseBuffers() { LayerState::the().loseBuffers(); }

namespace {

// The profile's device that the GUID names: the default one for null or the default playback GUID.
const ProfileDevice* findDevice(const DeviceProfile& profile, const GUID* guid) {
  const bool wantsDefault = !guid || *guid == DSDEVID_DefaultPlayback;
  for (const ProfileDevice& device : profile.devices) {
    // The default device answers only a default request. The GUID made from its description does
    // not find it, which fits the enumeration, where it is passed with a null GUID.
    if (wantsDefault ? device.isDefault : !device.isDefault && deviceGuid(device.description) == *guid) {
      return &device;
    }
  }
  return nullptr;
}

}  // namespace

}  // namespace DSound

using DSound::LayerState;

HRESULT DirectSoundCreate8(const GUID* device, IDirectSound8** sound, IUnknown* outer) {
  if (!sound) return DSERR_INVALIDPARAM;
  *sound = nullptr;
  if (outer) return DSERR_NOAGGREGATION;
  LayerState& state = LayerState::the();
  HRESULT injected;
  // Taken only once the arguments have passed, so a call refused for its arguments leaves the
  // injected result waiting for the next one.
  if (state.takeInjected(DSound::Injected::Create, injected)) return injected;
  const DSound::DeviceProfile& profile = state.profile();
  const DSound::ProfileDevice* chosen = DSound::findDevice(profile, device);
  // A default request goes on even when the profile marks no device as default; a GUID that
  // matches nothing ends here.
  if (!chosen && !(device == nullptr || *device == DSDEVID_DefaultPlayback)) return DSERR_NODRIVER;
  state.record("DirectSoundCreate8 %s", chosen ? chosen->description.c_str() : "default");
  // A null name asks for the system's default. Any other device is opened by its description,
  // which in the system profile is OpenAL's own name for it.
  const char* systemName = chosen && !chosen->isDefault ? chosen->description.c_str() : nullptr;
  *sound = DSound::SoundDevice::open(systemName, profile.loopback, profile.loopbackRate);
  return *sound ? DS_OK : DSERR_NODRIVER;
}

HRESULT DirectSoundEnumerateA(LPDSENUMCALLBACKA callback, void* context) {
  if (!callback) return DSERR_INVALIDPARAM;
  for (const DSound::ProfileDevice& device : LayerState::the().profile().devices) {
    GUID guid = DSound::deviceGuid(device.description);
    // The GUID lives for this turn of the loop only, so a callback that wants to keep it must copy
    // the value. A zero return stops the listing, and the result is still DS_OK.
    if (!callback(device.isDefault ? nullptr : &guid, device.description.c_str(), device.module.c_str(), context)) {
      break;
    }
  }
  return DS_OK;
}
