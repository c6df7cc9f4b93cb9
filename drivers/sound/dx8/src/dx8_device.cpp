// The device's construction, enumeration, opening, statistics and destruction.
#include "dx8_device.h"

#include <cstring>

#include "driver_log.h"
#include "jdevices/driver_manager.h"
#include "sound_errors.h"

namespace Audio {

namespace {

constexpr uint32_t kPriorityLevel = 1;

uint32_t orDefault(uint32_t value, uint32_t fallback) { return value ? value : fallback; }

}  // namespace

// Enumeration calls back before it returns, so the list of devices is complete when the
// constructor ends.
DX8Device::DX8Device() { DirectSoundEnumerateA(enumerated, this); }

// A null GUID marks the entry of the default device; hasGuid records that, and open then passes a
// null GUID for it. Returning TRUE keeps the enumeration going.
BOOL DX8Device::enumerated(GUID* guid, const char* description, const char* module, void* context) {
  EnumeratedDevice device;
  device.description = description;
  device.module = module;
  device.hasGuid = guid != nullptr;
  if (guid) device.guid = *guid;
  static_cast<DX8Device*>(context)->devices_.add(device);
  return TRUE;
}

// Voices go before the streams and buffers they play, and the DirectSound object goes last because
// the buffers were made from it. Handles start at 1, so each unsigned countdown stops at 0 without
// wrapping, and an empty table runs no pass.
DX8Device::~DX8Device() {
  if (listener_) listener_->Release();
  window_ = nullptr;
  devices_.clear();
  for (uint32_t handle = voices_.count(); handle >= 1; --handle) destroyVoice(handle);
  for (uint32_t handle = streams_.count(); handle >= 1; --handle) destroyStream(handle);
  for (uint32_t handle = buffers_.count(); handle >= 1; --handle) destroyBuffer(handle);
  for (uint32_t handle = groups_.count(); handle >= 1; --handle) destroyGroup(handle);
  if (sound_) sound_->Release();
}

Result DX8Device::deviceNames(NameListRequest& request) {
  if (request.size != sizeof(NameList) || !request.list) return 0;
  NameList& list = *request.list;
  // Starts at 1 for the closing NUL. Names of 8 and 7 characters need 1 + 9 + 8 = 18 bytes; with
  // no devices the list is a single NUL.
  uint32_t needed = 1;
  for (uint32_t index = 0; index < devices_.count(); ++index) needed += devices_[index].description.size() + 1;
  // This also returns 0: a caller can ask with capacity 0, allocate the capacity written back and
  // call again.
  if (list.capacity < needed || !list.buffer) {
    list.capacity = needed;
    return 0;
  }
  char* at = list.buffer;
  for (uint32_t index = 0; index < devices_.count(); ++index) {
    const Utils::String& description = devices_[index].description;
    std::memcpy(at, static_cast<const char*>(description), description.size() + 1);
    at += description.size() + 1;
  }
  *at = '\0';
  return 0;
}

bool DX8Device::open(const OpenRequest& request, Draw::OSWindow* window) {
  // opened_ is set only at the very end, so a failed open may be tried again, while another open
  // after a success is refused.
  if (opened_ || request.size != sizeof(OpenParameters) || !request.parameters) return false;
  const OpenParameters& parameters = *request.parameters;
  // Stays null, which means the default device, when no name is given, when none matches, or when
  // the match has no GUID.
  const GUID* guid = nullptr;
  for (uint32_t index = 0; parameters.deviceName && index < devices_.count(); ++index) {
    if (devices_[index].description == parameters.deviceName) {
      if (devices_[index].hasGuid) guid = &devices_[index].guid;
      break;
    }
  }
  IDirectSound8* sound = nullptr;
  const HRESULT created = DirectSoundCreate8(guid, &sound, nullptr);
  if (FAILED(created)) {
    // No sound device at all is no fault of the driver's: the caller tells the user that sound is off.
    if (created != DSERR_NODRIVER) {
      logError(__LINE__, "Could not create IDIRECTSOUND object : %s", soundErrorText(created));
    }
    return false;
  }
  // A device whose earlier open failed lets go of what that open made.
  if (listener_) listener_->Release();
  listener_ = nullptr;
  if (sound_) sound_->Release();
  // Stored before the steps that can fail, so an early return leaves it for the next open or the
  // destructor to release.
  sound_ = sound;
  bool failed = false;
  const HWND handle = windowFor(parameters, window, failed);
  if (failed) return false;
  const bool priority = parameters.cooperativeLevel == kPriorityLevel;
  // A window may have no native handle without that counting as a failure; then no cooperative
  // level is set, and the primary buffer's format is left alone too, since setting it needs
  // priority level.
  if (handle) {
    const HRESULT level = sound_->SetCooperativeLevel(handle, priority ? DSSCL_PRIORITY : DSSCL_NORMAL);
    if (FAILED(level)) {
      logError(__LINE__, "Could not set cooperative level : %s", soundErrorText(level));
      return false;
    }
  }
  if (!setUpPrimaryBuffer(parameters, handle && priority)) return false;
  opened_ = true;
  return true;
}

// The block's native handle, else the caller's window, else a window opened through the "OS" driver.
HWND DX8Device::windowFor(const OpenParameters& parameters, Draw::OSWindow* window, bool& failed) {
  if (parameters.nativeWindow) return parameters.nativeWindow;
  if (!window) {
    J::Driver* found = J::DriverManager::lookup("OS", "Win32");
    if (!found) {
      logError(__LINE__, "Could not obtain OSDriver");
      failed = true;
      return nullptr;
    }
    Utils::Ref<Draw::OSWindow> made = static_cast<J::OSDriver*>(found)->open(
        nullptr, parameters.windowName, static_cast<int32_t>(parameters.osWord1),
        static_cast<int32_t>(parameters.osWord2), parameters.width, parameters.height, parameters.fullScreen != 0);
    if (!made || !made->isOpen()) {
      logError(__LINE__, "Could not create window");
      failed = true;
      return nullptr;
    }
    // window_ keeps the new window alive: the local reference ends with this block, yet the plain
    // pointer is used after it.
    window_ = made;
    window = made.get();
  }
  HWND* handle = window->windowHandle();
  return handle ? *handle : nullptr;
}

// The primary buffer gives the listener and, at priority level, takes the output format.
bool DX8Device::setUpPrimaryBuffer(const OpenParameters& parameters, bool priority) {
  DSBUFFERDESC description{sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D, 0, 0, nullptr,
                           DS3DALG_DEFAULT};
  IDirectSoundBuffer* primary = nullptr;
  const HRESULT created = sound_->CreateSoundBuffer(&description, &primary, nullptr);
  if (FAILED(created)) {
    logError(__LINE__, "Could not retrieve the DirectSound primary buffer : %s", soundErrorText(created));
    return false;
  }
  // The listener interface holds its own reference, so the primary buffer can be released at the
  // end.
  primary->QueryInterface(IID_IDirectSound3DListener, reinterpret_cast<void**>(&listener_));
  if (priority) {
    const WORD channels = static_cast<WORD>(orDefault(parameters.channels, 2));
    const WORD bits = static_cast<WORD>(orDefault(parameters.bitsPerSample, 16));
    const DWORD rate = orDefault(parameters.sampleRate, 44100);
    // With the defaults this is 16 / 8 * 2 = 4 bytes a block, and 44100 * 4 = 176400 bytes a
    // second.
    const WORD block = static_cast<WORD>(bits / 8 * channels);
    const WAVEFORMATEX format{WAVE_FORMAT_PCM, channels, rate, rate * block, block, bits, 0};
    const HRESULT set = primary->SetFormat(&format);
    if (FAILED(set)) {
      logError(__LINE__, "Could not set primary buffer format : %s", soundErrorText(set));
      primary->Release();
      return false;
    }
  }
  primary->Release();
  return true;
}

int32_t DX8Device::statistic(int counter) {
  // The bounds are the first and last counters of the enum; any other number gives 0 instead of
  // reading outside the array.
  return counter >= kVoicesPlaying && counter <= kFailedStartBytes ? counters_[counter] : 0;
}

void DX8Device::resetStatistic(int counter) {
  if (counter == kFailedStarts || counter == kFailedStartBytes) counters_[counter] = 0;
}

// Like the two setters below, this only stores the values and raises the flag; DirectSound is not
// called here.
void DX8Device::setListenerPosition(float x, float y, float z) {
  listenerPosition_[0] = x;
  listenerPosition_[1] = y;
  listenerPosition_[2] = z;
  listenerChanged_ = true;
}

void DX8Device::setListenerVelocity(float x, float y, float z) {
  listenerVelocity_[0] = x;
  listenerVelocity_[1] = y;
  listenerVelocity_[2] = z;
  listenerChanged_ = true;
}

void DX8Device::setListenerOrientation(const Maths::Quat4f& orientation) {
  listenerOrientation_ = orientation;
  listenerChanged_ = true;
}

}  // namespace Audio
