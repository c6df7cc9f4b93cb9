/*
 * Keeps the layer's shared state in one object, built at the first call of the(). Devices are
 * opened and listed from profile(), which is read from OpenAL on demand unless a test has set one.
 * The device and buffer lists hold plain pointers and own nothing, so an object must be removed
 * before it is destroyed.
 */
#include "layer_state.h"

#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cstdio>

#include "quiet_backends.h"
#include "secondary_buffer.h"

namespace DSound {

LayerState& LayerState::the() {
  static LayerState state;
  return state;
}

// The default device first, then every device OpenAL lists, under its own name.
DeviceProfile LayerState::systemProfile() {
  // Comes before the first alc call, which may already load the backends whose messages it
  // silences.
  quietBackends();
  DeviceProfile profile;
  profile.loopback = false;
  profile.devices.push_back({"Primary Sound Driver", "", true});
  const ALCchar* names = alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT")
                             ? alcGetString(nullptr, ALC_ALL_DEVICES_SPECIFIER)
                             : alcGetString(nullptr, ALC_DEVICE_SPECIFIER);
  // The names lie one after another, each ended by a zero, with an empty name closing the list:
  // "A\0B\0\0" gives A, then B.
  for (const ALCchar* name = names; name && *name; name += std::char_traits<char>::length(name) + 1) {
    profile.devices.push_back({name, "openal", false});
  }
  return profile;
}

const DeviceProfile& LayerState::profile() {
  // The system's list is read once and kept; resetProfile() makes the next call read it again.
  if (!testProfile_ && !systemProfileRead_) {
    profile_ = systemProfile();
    systemProfileRead_ = true;
  }
  return profile_;
}

void LayerState::setProfile(const DeviceProfile& profile) {
  profile_ = profile;
  testProfile_ = true;
}

void LayerState::resetProfile() {
  testProfile_ = false;
  systemProfileRead_ = false;
}

void LayerState::record(const char* format, ...) {
  if (!recording_) return;
  char line[256];
  va_list args;
  va_start(args, format);
  // A line longer than 255 characters is cut.
  vsnprintf(line, sizeof line, format, args);
  va_end(args);
  recorded_.emplace_back(line);
}

void LayerState::clearRecord() {
  recorded_.clear();
  // The next buffer is number 1 again, so a new record does not depend on buffers made earlier.
  buffersNumbered_ = 0;
}

bool LayerState::takeInjected(Injected call, HRESULT& result) {
  auto injection = std::find_if(injections_.begin(), injections_.end(),
                                [call](const Injection& entry) { return entry.call == call; });
  if (injection == injections_.end()) return false;
  result = injection->result;
  // Entries of one kind are used up in the order they were injected.
  if (--injection->times == 0) injections_.erase(injection);
  return true;
}

void LayerState::inject(Injected call, HRESULT result, unsigned times) {
  // A count of zero would wrap round at the decrement in takeInjected() and go on answering calls.
  if (times) injections_.push_back({call, result, times});
}

void LayerState::clearInjections() { injections_.clear(); }

void LayerState::addDevice(IDirectSound8* device) { devices_.push_back(device); }

void LayerState::removeDevice(IDirectSound8* device) {
  devices_.erase(std::remove(devices_.begin(), devices_.end(), device), devices_.end());
}

void LayerState::addBuffer(SecondaryBuffer* buffer) { buffers_.push_back(buffer); }

void LayerState::removeBuffer(SecondaryBuffer* buffer) {
  buffers_.erase(std::remove(buffers_.begin(), buffers_.end(), buffer), buffers_.end());
}

void LayerState::loseBuffers() {
  for (SecondaryBuffer* buffer : buffers_) buffer->lose();
}

}  // namespace DSound
