/*
 * Answers as the primary buffer while the device does the work. SetFormat() checks and remembers a
 * format for GetFormat() to return; it is not passed on from here. The listener calls go straight
 * to the device, which keeps the values. The object holds a reference to its device from
 * construction until its own last Release().
 */
#include "primary_buffer.h"

#include <cstring>

#include "layer_state.h"
#include "sound_device.h"
#include "wave_format.h"

namespace DSound {

PrimaryBuffer::PrimaryBuffer(SoundDevice* device) : device_(device), format_(pcmFormat(2, 44100, 16)) {
  device_->AddRef();
}

PrimaryBuffer::~PrimaryBuffer() { device_->Release(); }

HRESULT PrimaryBuffer::QueryInterface(REFIID interfaceId, void** out) {
  if (!out) return E_POINTER;
  // With two interface bases the object has two addresses. The unknown interface is answered with
  // the same one each time, since COM callers compare it to tell whether two pointers mean one
  // object.
  if (interfaceId == IID_IDirectSoundBuffer || interfaceId == Com::Unknown::iid) {
    *out = static_cast<IDirectSoundBuffer*>(this);
  } else if (interfaceId == IID_IDirectSound3DListener) {
    *out = static_cast<IDirectSound3DListener*>(this);
  } else {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

ULONG PrimaryBuffer::AddRef() { return ++count_; }

ULONG PrimaryBuffer::Release() {
  // The result is kept in a local because count_ no longer exists after the delete.
  const ULONG left = --count_;
  if (left == 0) delete this;
  return left;
}

HRESULT PrimaryBuffer::SetFormat(const WAVEFORMATEX* format) {
  LayerState& state = LayerState::the();
  if (!format) return DSERR_INVALIDPARAM;
  state.record("primary: SetFormat channels=%u rate=%u bits=%u block=%u bytes=%u", format->nChannels,
               format->nSamplesPerSec, format->wBitsPerSample, format->nBlockAlign, format->nAvgBytesPerSec);
  // A refusal here comes after the recording, so the attempt still shows, and before
  // takeInjected(), so an injected result stays waiting.
  if (device_->cooperativeLevel() < DSSCL_PRIORITY) return DSERR_PRIOLEVELNEEDED;
  HRESULT injected;
  if (state.takeInjected(Injected::PrimaryFormat, injected)) return injected;
  if (!isPlayablePcm(*format)) return DSERR_BADFORMAT;
  format_ = *format;
  // Only the plain structure is copied, so the stored format must not announce extra bytes behind
  // it.
  format_.cbSize = 0;
  return DS_OK;
}

HRESULT PrimaryBuffer::GetFormat(WAVEFORMATEX* format, DWORD sizeAllocated, DWORD* sizeWritten) {
  // A null format with sizeWritten set is a question for the size alone.
  if (!format && !sizeWritten) return DSERR_INVALIDPARAM;
  if (format) {
    if (sizeAllocated < sizeof(WAVEFORMATEX)) return DSERR_INVALIDPARAM;
    *format = format_;
  }
  if (sizeWritten) *sizeWritten = sizeof(WAVEFORMATEX);
  return DS_OK;
}

// Zero whatever the secondary buffers do: this buffer reports itself neither playing nor lost,
// which is why Restore() has nothing to do.
HRESULT PrimaryBuffer::GetStatus(DWORD* status) {
  if (!status) return DSERR_INVALIDPARAM;
  *status = 0;
  return DS_OK;
}

// The mix itself is not open to writing, so what a secondary buffer would take here is refused.
HRESULT PrimaryBuffer::GetCurrentPosition(DWORD*, DWORD*) { return DSERR_INVALIDCALL; }
HRESULT PrimaryBuffer::Lock(DWORD, DWORD, LPVOID*, DWORD*, LPVOID*, DWORD*, DWORD) { return DSERR_INVALIDCALL; }
HRESULT PrimaryBuffer::Play(DWORD, DWORD, DWORD) { return DSERR_INVALIDCALL; }
HRESULT PrimaryBuffer::SetCurrentPosition(DWORD) { return DSERR_INVALIDCALL; }
HRESULT PrimaryBuffer::SetVolume(LONG) { return DSERR_CONTROLUNAVAIL; }
HRESULT PrimaryBuffer::SetFrequency(DWORD) { return DSERR_CONTROLUNAVAIL; }
HRESULT PrimaryBuffer::Stop() { return DSERR_INVALIDCALL; }
HRESULT PrimaryBuffer::Unlock(LPVOID, DWORD, LPVOID, DWORD) { return DSERR_INVALIDCALL; }
HRESULT PrimaryBuffer::Restore() { return DS_OK; }

HRESULT PrimaryBuffer::GetAllParameters(DS3DLISTENER* parameters) {
  // The caller has to fill in dwSize before the call; the rest is overwritten.
  if (!parameters || parameters->dwSize != sizeof(DS3DLISTENER)) return DSERR_INVALIDPARAM;
  *parameters = device_->listener();
  return DS_OK;
}

HRESULT PrimaryBuffer::SetAllParameters(const DS3DLISTENER* parameters, DWORD apply) {
  if (!parameters) return DSERR_INVALIDPARAM;
  return device_->setListener(*parameters, apply);
}

HRESULT PrimaryBuffer::CommitDeferredSettings() { return device_->commitDeferredSettings(); }

}  // namespace DSound
