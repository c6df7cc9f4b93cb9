// What tests set and see of the sound layer: the devices it enumerates and where they play (the system's,
// or OpenAL Soft's loopback device rendered into the caller's memory), a recorder of the calls that change
// what is heard, and results injected into the calls that can fail on the platform.
#pragma once

#include <string>
#include <vector>

#include "dsound/dsound.h"

namespace DSound {

struct ProfileDevice {
  std::string description;
  std::string module;
  bool isDefault = false;  // enumerated with no GUID; a named device gets a GUID made from its description
};

struct DeviceProfile {
  std::vector<ProfileDevice> devices;
  // Devices open on the loopback device, rendering stereo float frames at this rate when asked.
  bool loopback = true;
  DWORD loopbackRate = 44100;
};

// Replaces the system's devices by the profile's until resetProfile.
DSOUND_API void setProfile(const DeviceProfile& profile);
DSOUND_API void resetProfile();
// The GUID that enumeration gives a named device.
DSOUND_API GUID deviceGuid(const std::string& description);

// Renders the next frames of a loopback device: interleaved left and right floats, 2 × frames of them.
// Playing buffers are fed and their cursors move as the frames are mixed. DSERR_INVALIDCALL for a device
// that plays through the system.
DSOUND_API HRESULT renderLoopback(IDirectSound8* sound, float* stereoFrames, DWORD frames);
// The device objects alive, in order of creation (no reference is added): how a test reaches the device
// that a driver made.
DSOUND_API std::vector<IDirectSound8*> liveDevices();
// The OpenAL effect slots the device holds: buffers playing effects of one class and the same values
// share one.
DSOUND_API size_t effectSlotCount(IDirectSound8* sound);

// While recording, each call that creates, starts, stops, moves or sets something is kept as a line such as
// "buffer 2: SetVolume -2000" (buffers numbered from 1 in order of creation since the last clearRecord).
DSOUND_API void startRecording();
DSOUND_API void stopRecording();
DSOUND_API std::vector<std::string> recordedCalls();
DSOUND_API void clearRecord();

enum class Injected { Create, CooperativeLevel, PrimaryBuffer, PrimaryFormat, AcquireResources };
// The next `times` calls of that kind give the result without doing anything (AcquireResources still
// records its flags).
DSOUND_API void injectResult(Injected call, HRESULT result, unsigned times = 1);
DSOUND_API void clearInjections();
// Every secondary buffer alive stops and is lost until restored.
DSOUND_API void loseBuffers();

}  // namespace DSound
