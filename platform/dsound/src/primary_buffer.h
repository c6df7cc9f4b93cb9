// The primary buffer: the device's output format, which a priority level may set, and the 3-D listener
// face. It holds its device; it plays nothing itself.
#pragma once

#include <atomic>

#include "dsound/dsound.h"

namespace DSound {

class SoundDevice;

class PrimaryBuffer : public IDirectSoundBuffer, public IDirectSound3DListener {
 public:
  explicit PrimaryBuffer(SoundDevice* device);

  HRESULT QueryInterface(REFIID interfaceId, void** out) override;
  ULONG AddRef() override;
  ULONG Release() override;

  HRESULT GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor) override;
  HRESULT GetFormat(WAVEFORMATEX* format, DWORD sizeAllocated, DWORD* sizeWritten) override;
  HRESULT GetStatus(DWORD* status) override;
  HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* part1, DWORD* bytes1, LPVOID* part2, DWORD* bytes2,
               DWORD flags) override;
  HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override;
  HRESULT SetCurrentPosition(DWORD position) override;
  // At the priority level or above only (DSERR_PRIOLEVELNEEDED below it).
  HRESULT SetFormat(const WAVEFORMATEX* format) override;
  HRESULT SetVolume(LONG volume) override;
  HRESULT SetFrequency(DWORD frequency) override;
  HRESULT Stop() override;
  HRESULT Unlock(LPVOID part1, DWORD bytes1, LPVOID part2, DWORD bytes2) override;
  HRESULT Restore() override;
  HRESULT GetAllParameters(DS3DLISTENER* parameters) override;
  HRESULT SetAllParameters(const DS3DLISTENER* parameters, DWORD apply) override;
  HRESULT CommitDeferredSettings() override;

 private:
  ~PrimaryBuffer() override;

  std::atomic<ULONG> count_{1};
  SoundDevice* device_;
  WAVEFORMATEX format_;
};

}  // namespace DSound
