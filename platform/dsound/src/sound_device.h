// The device object: an OpenAL context on the system's device or on the loopback device, the cooperative
// level, the listener's values, the effect slots, and the secondary buffers made on it, which a loopback
// render feeds between its slices. Sound falls off with distance as the inverse of it, clamped to each
// buffer's distances.
#pragma once

#include <AL/alc.h>

#include <atomic>
#include <vector>

#include "dsound/dsound.h"
#include "effect_slots.h"

namespace DSound {

class SecondaryBuffer;

class SoundDevice : public IDirectSound8 {
 public:
  // A device on the system's device of that name (null: the default) or on the loopback device; null when
  // OpenAL opens none.
  static SoundDevice* open(const char* systemName, bool loopback, DWORD loopbackRate);

  HRESULT QueryInterface(REFIID interfaceId, void** out) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT CreateSoundBuffer(const DSBUFFERDESC* description, IDirectSoundBuffer** buffer,
                            IUnknown* outer) override;
  HRESULT SetCooperativeLevel(HWND window, DWORD level) override;

  HRESULT renderLoopback(float* stereoFrames, DWORD frames);
  // Makes this device's context the current one of OpenAL, for the calls that follow.
  void makeCurrent();
  DWORD cooperativeLevel() const { return level_; }
  // Whether OpenAL mixes only when a render asks it (the loopback device), not on its own.
  bool mixesOnRequest() const { return loopback_; }
  EffectSlots& effectSlots() { return slots_; }
  void removeBuffer(SecondaryBuffer* buffer);

  DS3DLISTENER listener() const { return heardListener_; }
  HRESULT setListener(const DS3DLISTENER& values, DWORD apply);
  // The listener's deferred values and those of every buffer become the ones heard.
  HRESULT commitDeferredSettings();
  float rolloffFactor() const { return heardListener_.flRolloffFactor; }

 private:
  SoundDevice(ALCdevice* device, ALCcontext* context, bool loopback);
  ~SoundDevice() override;
  void applyListener();

  std::atomic<ULONG> count_{1};
  ALCdevice* device_;
  ALCcontext* context_;
  bool loopback_;
  DWORD level_ = 0;
  std::vector<SecondaryBuffer*> buffers_;
  EffectSlots slots_;
  DS3DLISTENER heardListener_;
  DS3DLISTENER deferredListener_;
  bool hasDeferredListener_ = false;
};

}  // namespace DSound
