// Our DirectSound 8 subset, played through OpenAL Soft: the device object with its cooperative level, the
// primary buffer with its format and 3-D listener, and secondary buffers of 8- or 16-bit PCM, mono or
// stereo, whose own memory is what plays. Nothing runs on a thread of its own: a playing buffer is fed to
// OpenAL inside the caller's calls on it (status, cursors, play) and inside a loopback render.
#pragma once

#include "dsound/export.h"
#include "win32/types.h"

// Results beyond the basic ones of the platform.
constexpr HRESULT DS_OK = S_OK;
constexpr HRESULT DS_NO_VIRTUALIZATION = 0x0878000A;
constexpr HRESULT DS_INCOMPLETE = 0x08780014;
constexpr HRESULT DSERR_ALLOCATED = static_cast<HRESULT>(0x8878000Au);
constexpr HRESULT DSERR_CONTROLUNAVAIL = static_cast<HRESULT>(0x8878001Eu);
constexpr HRESULT DSERR_INVALIDPARAM = E_INVALIDARG;
constexpr HRESULT DSERR_INVALIDCALL = static_cast<HRESULT>(0x88780032u);
constexpr HRESULT DSERR_GENERIC = E_FAIL;
constexpr HRESULT DSERR_PRIOLEVELNEEDED = static_cast<HRESULT>(0x88780046u);
constexpr HRESULT DSERR_OUTOFMEMORY = E_OUTOFMEMORY;
constexpr HRESULT DSERR_BADFORMAT = static_cast<HRESULT>(0x88780064u);
constexpr HRESULT DSERR_UNSUPPORTED = E_NOTIMPL;
constexpr HRESULT DSERR_NODRIVER = static_cast<HRESULT>(0x88780078u);
constexpr HRESULT DSERR_ALREADYINITIALIZED = static_cast<HRESULT>(0x88780082u);
constexpr HRESULT DSERR_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
constexpr HRESULT DSERR_BUFFERLOST = static_cast<HRESULT>(0x88780096u);
constexpr HRESULT DSERR_OTHERAPPHASPRIO = static_cast<HRESULT>(0x887800A0u);
constexpr HRESULT DSERR_UNINITIALIZED = static_cast<HRESULT>(0x887800AAu);
constexpr HRESULT DSERR_NOINTERFACE = E_NOINTERFACE;
constexpr HRESULT DSERR_ACCESSDENIED = static_cast<HRESULT>(0x80070005u);
constexpr HRESULT DSERR_BUFFERTOOSMALL = static_cast<HRESULT>(0x887800B4u);
constexpr HRESULT DSERR_DS8_REQUIRED = static_cast<HRESULT>(0x887800BEu);
constexpr HRESULT DSERR_SENDLOOP = static_cast<HRESULT>(0x887800C8u);
constexpr HRESULT DSERR_BADSENDBUFFERGUID = static_cast<HRESULT>(0x887800D2u);
constexpr HRESULT DSERR_OBJECTNOTFOUND = static_cast<HRESULT>(0x88781161u);

// Cooperative levels.
constexpr DWORD DSSCL_NORMAL = 1;
constexpr DWORD DSSCL_PRIORITY = 2;
constexpr DWORD DSSCL_EXCLUSIVE = 3;
constexpr DWORD DSSCL_WRITEPRIMARY = 4;

// Buffer capabilities.
constexpr DWORD DSBCAPS_PRIMARYBUFFER = 0x1;
constexpr DWORD DSBCAPS_STATIC = 0x2;
constexpr DWORD DSBCAPS_LOCHARDWARE = 0x4;
constexpr DWORD DSBCAPS_LOCSOFTWARE = 0x8;
constexpr DWORD DSBCAPS_CTRL3D = 0x10;
constexpr DWORD DSBCAPS_CTRLFREQUENCY = 0x20;
constexpr DWORD DSBCAPS_CTRLPAN = 0x40;
constexpr DWORD DSBCAPS_CTRLVOLUME = 0x80;
constexpr DWORD DSBCAPS_CTRLPOSITIONNOTIFY = 0x100;
constexpr DWORD DSBCAPS_CTRLFX = 0x200;
constexpr DWORD DSBCAPS_STICKYFOCUS = 0x4000;
constexpr DWORD DSBCAPS_GLOBALFOCUS = 0x8000;
constexpr DWORD DSBCAPS_GETCURRENTPOSITION2 = 0x10000;
constexpr DWORD DSBCAPS_MUTE3DATMAXDISTANCE = 0x20000;
constexpr DWORD DSBCAPS_LOCDEFER = 0x40000;

// Play flags, status bits and lock flags.
constexpr DWORD DSBPLAY_LOOPING = 0x1;
constexpr DWORD DSBPLAY_LOCHARDWARE = 0x2;
constexpr DWORD DSBPLAY_LOCSOFTWARE = 0x4;
constexpr DWORD DSBSTATUS_PLAYING = 0x1;
constexpr DWORD DSBSTATUS_BUFFERLOST = 0x2;
constexpr DWORD DSBSTATUS_LOOPING = 0x4;
constexpr DWORD DSBSTATUS_LOCHARDWARE = 0x8;
constexpr DWORD DSBSTATUS_LOCSOFTWARE = 0x10;
constexpr DWORD DSBLOCK_FROMWRITECURSOR = 0x1;
constexpr DWORD DSBLOCK_ENTIREBUFFER = 0x2;

// Limits: volumes in hundredths of a decibel, frequencies in samples per second, sizes in bytes, and the
// shortest effect-capable buffer in milliseconds.
constexpr LONG DSBVOLUME_MIN = -10000;
constexpr LONG DSBVOLUME_MAX = 0;
constexpr DWORD DSBFREQUENCY_ORIGINAL = 0;
constexpr DWORD DSBFREQUENCY_MIN = 100;
constexpr DWORD DSBFREQUENCY_MAX = 200000;
constexpr DWORD DSBSIZE_MIN = 4;
constexpr DWORD DSBSIZE_MAX = 0x0FFFFFFF;
constexpr DWORD DSBSIZE_FX_MIN = 150;

// 3-D processing modes, and when a 3-D value applies.
constexpr DWORD DS3DMODE_NORMAL = 0;
constexpr DWORD DS3DMODE_HEADRELATIVE = 1;
constexpr DWORD DS3DMODE_DISABLE = 2;
constexpr DWORD DS3D_IMMEDIATE = 0;
constexpr DWORD DS3D_DEFERRED = 1;
constexpr float DS3D_DEFAULTMINDISTANCE = 1.0f;
constexpr float DS3D_DEFAULTMAXDISTANCE = 1000000000.0f;

constexpr WORD WAVE_FORMAT_PCM = 1;

constexpr GUID GUID_NULL{0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
constexpr GUID DS3DALG_DEFAULT = GUID_NULL;
constexpr GUID DSDEVID_DefaultPlayback{0xB8A3E0C1, 0x62F4, 0x4A1B, {0x9D, 0x35, 0x07, 0xC4, 0x5E, 0x61, 0x2A, 0x90}};

constexpr GUID IID_IDirectSound8{0xB8A3E0C2, 0x62F4, 0x4A1B, {0x9D, 0x35, 0x07, 0xC4, 0x5E, 0x61, 0x2A, 0x90}};
constexpr GUID IID_IDirectSoundBuffer{0xB8A3E0C3, 0x62F4, 0x4A1B, {0x9D, 0x35, 0x07, 0xC4, 0x5E, 0x61, 0x2A, 0x90}};
constexpr GUID IID_IDirectSoundBuffer8{0xB8A3E0C4, 0x62F4, 0x4A1B, {0x9D, 0x35, 0x07, 0xC4, 0x5E, 0x61, 0x2A, 0x90}};
constexpr GUID IID_IDirectSound3DBuffer{0xB8A3E0C5, 0x62F4, 0x4A1B, {0x9D, 0x35, 0x07, 0xC4, 0x5E, 0x61, 0x2A, 0x90}};
constexpr GUID IID_IDirectSound3DListener{
    0xB8A3E0C6, 0x62F4, 0x4A1B, {0x9D, 0x35, 0x07, 0xC4, 0x5E, 0x61, 0x2A, 0x90}};

struct WAVEFORMATEX {
  WORD wFormatTag;
  WORD nChannels;
  DWORD nSamplesPerSec;
  DWORD nAvgBytesPerSec;
  WORD nBlockAlign;
  WORD wBitsPerSample;
  WORD cbSize;
};

// dwSize must be sizeof(DSBUFFERDESC). A primary buffer names no size and no format.
struct DSBUFFERDESC {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwBufferBytes;
  DWORD dwReserved;
  WAVEFORMATEX* lpwfxFormat;
  GUID guid3DAlgorithm;
};

// A primary or secondary buffer. Cursors and positions are byte offsets into the buffer; the play cursor is
// the byte now playing, the write cursor the first byte not yet handed to the mixer.
struct IDirectSoundBuffer : IUnknown {
  virtual HRESULT GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor) = 0;
  virtual HRESULT GetFormat(WAVEFORMATEX* format, DWORD sizeAllocated, DWORD* sizeWritten) = 0;
  virtual HRESULT GetStatus(DWORD* status) = 0;
  // The buffer's own memory from the offset: a second part from the start when the range wraps.
  virtual HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* part1, DWORD* bytes1, LPVOID* part2, DWORD* bytes2,
                       DWORD flags) = 0;
  virtual HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) = 0;
  virtual HRESULT SetCurrentPosition(DWORD position) = 0;
  virtual HRESULT SetFormat(const WAVEFORMATEX* format) = 0;
  virtual HRESULT SetVolume(LONG volume) = 0;
  virtual HRESULT SetFrequency(DWORD frequency) = 0;
  virtual HRESULT Stop() = 0;
  virtual HRESULT Unlock(LPVOID part1, DWORD bytes1, LPVOID part2, DWORD bytes2) = 0;
  virtual HRESULT Restore() = 0;
};

// One effect of a buffer: dwSize must be sizeof(DSEFFECTDESC), the flags 0.
struct DSEFFECTDESC {
  DWORD dwSize;
  DWORD dwFlags;
  GUID guidDSFXClass;
  DWORD dwReserved1;
  DWORD dwReserved2;
};

// What SetFX reports for each effect.
constexpr DWORD DSFXR_PRESENT = 0;
constexpr DWORD DSFXR_LOCHARDWARE = 1;
constexpr DWORD DSFXR_LOCSOFTWARE = 2;
constexpr DWORD DSFXR_UNALLOCATED = 3;
constexpr DWORD DSFXR_FAILED = 4;
constexpr DWORD DSFXR_UNKNOWN = 5;

constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);

struct IDirectSoundBuffer8 : IDirectSoundBuffer {
  // For buffers made with DSBCAPS_LOCDEFER: where the buffer plays (DSBPLAY_LOCHARDWARE or LOCSOFTWARE).
  virtual HRESULT AcquireResources(DWORD flags, DWORD effectCount, DWORD* effectResults) = 0;
  // For buffers made with DSBCAPS_CTRLFX: the buffer's effect, one at most (count 0 removes it); each
  // result gets a DSFXR_ code.
  virtual HRESULT SetFX(DWORD effectCount, const DSEFFECTDESC* effects, DWORD* results) = 0;
  // The buffer's effect of that class (or of any, for GUID_All_Objects) through the interface named;
  // index 0 is the only one. DSERR_OBJECTNOTFOUND when the buffer has none.
  virtual HRESULT GetObjectInPath(REFGUID object, DWORD index, REFGUID interfaceId, void** out) = 0;
};

struct D3DVECTOR {
  float x;
  float y;
  float z;
};

// 3-D space is left-handed: x to the right, y up, z ahead of a listener facing along +z.
// The 3-D face of a buffer made with DSBCAPS_CTRL3D. A deferred value is kept until the listener's
// CommitDeferredSettings; an immediate one is heard at once. A buffer plays louder the nearer it is, at
// full level within its minimum distance and no quieter beyond its maximum distance.
struct IDirectSound3DBuffer : IUnknown {
  virtual HRESULT GetMode(DWORD* mode) = 0;
  // DS3DMODE_DISABLE plays the buffer as if it had no 3-D control.
  virtual HRESULT SetMode(DWORD mode, DWORD apply) = 0;
  virtual HRESULT SetPosition(float x, float y, float z, DWORD apply) = 0;
  virtual HRESULT SetVelocity(float x, float y, float z, DWORD apply) = 0;
  virtual HRESULT SetMinDistance(float distance, DWORD apply) = 0;
  virtual HRESULT SetMaxDistance(float distance, DWORD apply) = 0;
};

// Distance factor: metres per unit; rolloff: how fast level falls with distance (0 to 10); Doppler: how
// strongly velocities shift pitch (0 to 10).
struct DS3DLISTENER {
  DWORD dwSize;  // sizeof(DS3DLISTENER)
  D3DVECTOR vPosition;
  D3DVECTOR vVelocity;
  D3DVECTOR vOrientFront;
  D3DVECTOR vOrientTop;
  float flDistanceFactor;
  float flRolloffFactor;
  float flDopplerFactor;
};

// The listener face of the primary buffer: where the device's 3-D buffers are heard from. At first it
// stands at the origin facing +z with +y up, all factors 1.
struct IDirectSound3DListener : IUnknown {
  virtual HRESULT GetAllParameters(DS3DLISTENER* parameters) = 0;
  virtual HRESULT SetAllParameters(const DS3DLISTENER* parameters, DWORD apply) = 0;
  // Hands every deferred value of the listener and of the device's buffers on to be heard.
  virtual HRESULT CommitDeferredSettings() = 0;
};

struct IDirectSound8 : IUnknown {
  // Secondary buffers answer IID_IDirectSoundBuffer8 and, with DSBCAPS_CTRL3D, IID_IDirectSound3DBuffer.
  virtual HRESULT CreateSoundBuffer(const DSBUFFERDESC* description, IDirectSoundBuffer** buffer,
                                    IUnknown* outer) = 0;
  virtual HRESULT SetCooperativeLevel(HWND window, DWORD level) = 0;
};

// Called for each device with its GUID (null for the default device), description and module; a false
// answer ends the enumeration.
using LPDSENUMCALLBACKA = BOOL (*)(GUID* guid, const char* description, const char* module, void* context);

extern "C" {
// The device of the GUID (null or DSDEVID_DefaultPlayback: the default device); DSERR_NODRIVER when none opens.
DSOUND_API HRESULT DirectSoundCreate8(const GUID* device, IDirectSound8** sound, IUnknown* outer);
DSOUND_API HRESULT DirectSoundEnumerateA(LPDSENUMCALLBACKA callback, void* context);
}
