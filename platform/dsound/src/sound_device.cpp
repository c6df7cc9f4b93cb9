/*
 * Opens an OpenAL device, either a system output or a loopback one, and presents it as the
 * platform's sound object. A listener change is checked, then heard at once or held until
 * commitDeferredSettings, and reaches OpenAL and the buffers through applyListener. Secondary
 * buffers are listed in buffers_ as they are created, and the listener, commit and render code
 * walks that list. OpenAL calls act on the current context, so the methods here that make them
 * call makeCurrent first.
 */
#include "sound_device.h"

#include <AL/al.h>
#include <AL/alext.h>

#include <AL/efx.h>

#include <algorithm>
#include <cmath>

#include "layer_state.h"
#include "primary_buffer.h"
#include "quiet_backends.h"
#include "secondary_buffer.h"

namespace DSound {

namespace {

// While a buffer is fed by queue, a loopback render mixes in slices this long (in output frames), feeding
// the playing buffers before each, so that what a caller writes into a playing buffer is heard within a
// slice or two. Buffers that play their whole copy need no feeding: the render then mixes in one go.
constexpr DWORD kRenderSliceFrames = 256;

// The default case stands for DSSCL_WRITEPRIMARY: SetCooperativeLevel has refused levels outside
// the range before it asks for a name.
const char* levelName(DWORD level) {
  switch (level) {
    case DSSCL_NORMAL:
      return "normal";
    case DSSCL_PRIORITY:
      return "priority";
    case DSSCL_EXCLUSIVE:
      return "exclusive";
    default:
      return "writeprimary";
  }
}

ALCdevice* openLoopback() {
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return nullptr;
  return alcLoopbackOpenDeviceSOFT(nullptr);
}

}  // namespace

// Null means that the device or its context could not be had, and nothing is left open then. On
// success the new object owns both and closes them in its destructor. The rate matters only for
// loopback; a system device keeps its own.
SoundDevice* SoundDevice::open(const char* systemName, bool loopback, DWORD loopbackRate) {
  quietBackends();
  ALCdevice* device = loopback ? openLoopback() : alcOpenDevice(systemName);
  if (!device) return nullptr;
  // No head-related filtering and no output limiter: what plays is the buffers' samples at their gains.
  const ALCint loopbackAttributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                                       ALC_FLOAT_SOFT, ALC_FREQUENCY, static_cast<ALCint>(loopbackRate),
                                       ALC_HRTF_SOFT, ALC_FALSE, ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE, 0};
  const ALCint systemAttributes[] = {ALC_HRTF_SOFT, ALC_FALSE, 0};
  ALCcontext* context = alcCreateContext(device, loopback ? loopbackAttributes : systemAttributes);
  if (!context) {
    alcCloseDevice(device);
    return nullptr;
  }
  return new SoundDevice(device, context, loopback);
}

namespace {

// OpenAL's speed of sound, in metres a second.
constexpr float kSpeedOfSound = 343.3f;

// In the platform's axes: at the origin, facing +z with +y up, and all three factors 1.
const DS3DLISTENER kFirstListener{sizeof(DS3DLISTENER), {0, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 1, 0}, 1, 1, 1};

// NaN factors are refused too, because every comparison with NaN is false. The distance factor
// needs its own finite test, having no upper bound; the other two are held to 0 to 10. A zero
// front or top vector gives no direction, so it is refused.
bool validListener(const DS3DLISTENER& values) {
  const auto finite = [](const D3DVECTOR& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
  const auto zero = [](const D3DVECTOR& v) { return v.x == 0 && v.y == 0 && v.z == 0; };
  return values.dwSize == sizeof(DS3DLISTENER) && finite(values.vPosition) && finite(values.vVelocity) &&
         finite(values.vOrientFront) && finite(values.vOrientTop) && !zero(values.vOrientFront) &&
         !zero(values.vOrientTop) && values.flDistanceFactor > 0 && std::isfinite(values.flDistanceFactor) &&
         values.flRolloffFactor >= 0 && values.flRolloffFactor <= 10 && values.flDopplerFactor >= 0 &&
         values.flDopplerFactor <= 10;
}

}  // namespace

SoundDevice::SoundDevice(ALCdevice* device, ALCcontext* context, bool loopback)
    : device_(device), context_(context), loopback_(loopback), heardListener_(kFirstListener) {
  LayerState::the().addDevice(this);
  makeCurrent();
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  applyListener();
}

// Immediate values also drop a pending deferred set: after A deferred and then B immediate, a
// later commit leaves B heard.
HRESULT SoundDevice::setListener(const DS3DLISTENER& values, DWORD apply) {
  if (!validListener(values) || apply > DS3D_DEFERRED) return DSERR_INVALIDPARAM;
  const D3DVECTOR& p = values.vPosition;
  const D3DVECTOR& f = values.vOrientFront;
  const D3DVECTOR& t = values.vOrientTop;
  LayerState::the().record("listener: SetAllParameters position %g %g %g front %g %g %g top %g %g %g %s", p.x, p.y,
                           p.z, f.x, f.y, f.z, t.x, t.y, t.z, apply == DS3D_DEFERRED ? "deferred" : "immediate");
  if (apply == DS3D_DEFERRED) {
    deferredListener_ = values;
    hasDeferredListener_ = true;
    return DS_OK;
  }
  heardListener_ = values;
  hasDeferredListener_ = false;
  applyListener();
  return DS_OK;
}

HRESULT SoundDevice::commitDeferredSettings() {
  LayerState::the().record("CommitDeferredSettings");
  if (hasDeferredListener_) {
    heardListener_ = deferredListener_;
    hasDeferredListener_ = false;
    applyListener();
  }
  for (SecondaryBuffer* buffer : buffers_) buffer->commitDeferred();
  return DS_OK;
}

// Negating z turns the platform's left-handed axes into OpenAL's right-handed ones, for directions
// and velocity as well as position. The buffers are visited because the rolloff factor is set on
// each source, not on the listener.
void SoundDevice::applyListener() {
  makeCurrent();
  const DS3DLISTENER& l = heardListener_;
  alListener3f(AL_POSITION, l.vPosition.x, l.vPosition.y, -l.vPosition.z);
  alListener3f(AL_VELOCITY, l.vVelocity.x, l.vVelocity.y, -l.vVelocity.z);
  const ALfloat orientation[6] = {l.vOrientFront.x, l.vOrientFront.y, -l.vOrientFront.z,
                                  l.vOrientTop.x,   l.vOrientTop.y,   -l.vOrientTop.z};
  alListenerfv(AL_ORIENTATION, orientation);
  alListenerf(AL_METERS_PER_UNIT, l.flDistanceFactor);
  // Speed is given in the caller's units a second: with a distance factor of 0.5 metres a unit,
  // 343.3 / 0.5 = 686.6.
  alSpeedOfSound(kSpeedOfSound / l.flDistanceFactor);
  alDopplerFactor(l.flDopplerFactor);
  for (SecondaryBuffer* buffer : buffers_) buffer->applyPositional();
}

SoundDevice::~SoundDevice() {
  LayerState::the().removeDevice(this);
  makeCurrent();
  // Emptied while the context still exists and is current. The context is then released before it
  // is destroyed, and the device is closed last, since it cannot close while it has a context.
  slots_.clear();
  if (alcGetCurrentContext() == context_) alcMakeContextCurrent(nullptr);
  alcDestroyContext(context_);
  alcCloseDevice(device_);
}

HRESULT SoundDevice::QueryInterface(REFIID interfaceId, void** out) {
  if (!out) return E_POINTER;
  if (interfaceId == IID_IDirectSound8 || interfaceId == Com::Unknown::iid) {
    *out = static_cast<IDirectSound8*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

ULONG SoundDevice::AddRef() { return ++count_; }

ULONG SoundDevice::Release() {
  // The count is kept in a local because the object may be gone by the return.
  const ULONG left = --count_;
  if (left == 0) delete this;
  return left;
}

HRESULT SoundDevice::SetCooperativeLevel(HWND window, DWORD level) {
  LayerState& state = LayerState::the();
  if (!window || level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) return DSERR_INVALIDPARAM;
  state.record("SetCooperativeLevel %s", levelName(level));
  HRESULT injected;
  // An injected result is returned before level_ changes, though the call has already been
  // recorded.
  if (state.takeInjected(Injected::CooperativeLevel, injected)) return injected;
  level_ = level;
  return DS_OK;
}

HRESULT SoundDevice::CreateSoundBuffer(const DSBUFFERDESC* description, IDirectSoundBuffer** buffer,
                                       IUnknown* outer) {
  if (!buffer || !description || description->dwSize != sizeof(DSBUFFERDESC)) return DSERR_INVALIDPARAM;
  *buffer = nullptr;
  if (outer) return DSERR_NOAGGREGATION;
  if (description->dwFlags & DSBCAPS_PRIMARYBUFFER) {
    if (description->dwBufferBytes || description->lpwfxFormat) return DSERR_INVALIDPARAM;
    HRESULT injected;
    if (LayerState::the().takeInjected(Injected::PrimaryBuffer, injected)) return injected;
    *buffer = new PrimaryBuffer(this);
    return DS_OK;
  }
  SecondaryBuffer* made = nullptr;
  const HRESULT result = SecondaryBuffer::create(this, *description, made);
  if (FAILED(result)) return result;
  // Only a buffer that was made is listed; on failure the caller's pointer stays null. The list
  // takes no reference of its own, so a buffer must leave it through removeBuffer before it is
  // destroyed.
  buffers_.push_back(made);
  *buffer = made;
  return DS_OK;
}

void SoundDevice::removeBuffer(SecondaryBuffer* buffer) {
  buffers_.erase(std::remove(buffers_.begin(), buffers_.end(), buffer), buffers_.end());
}

void SoundDevice::makeCurrent() {
  if (alcGetCurrentContext() != context_) alcMakeContextCurrent(context_);
}

// Zero frames may come with a null pointer: nothing is mixed, but the buffers are still fed.
HRESULT SoundDevice::renderLoopback(float* stereoFrames, DWORD frames) {
  if (!loopback_) return DSERR_INVALIDCALL;
  if (!stereoFrames && frames) return DSERR_INVALIDPARAM;
  makeCurrent();
  for (DWORD done = 0; done < frames;) {
    for (SecondaryBuffer* buffer : buffers_) buffer->prepareMix();
    // Asked again before each slice, as a buffer may start or stop needing the queue during the
    // render. With one fed by queue throughout, 600 frames are mixed as 256, 256 and 88; with
    // none, in one slice of 600.
    const bool fedByQueue = std::any_of(buffers_.begin(), buffers_.end(),
                                        [](const SecondaryBuffer* buffer) { return buffer->fedByQueue(); });
    const DWORD slice = fedByQueue ? std::min(kRenderSliceFrames, frames - done) : frames - done;
    // Each frame is two floats, so frame `done` starts at 2 * done.
    alcRenderSamplesSOFT(device_, stereoFrames + 2 * done, static_cast<ALCsizei>(slice));
    done += slice;
  }
  // The loop feeds before each slice, so this last pass takes back what the final slice played and
  // notes buffers that ended in it.
  for (SecondaryBuffer* buffer : buffers_) buffer->feed();
  return DS_OK;
}

}  // namespace DSound
