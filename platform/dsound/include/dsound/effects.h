// The standard effects a buffer made with DSBCAPS_CTRLFX can carry (IDirectSoundBuffer8::SetFX), each with
// its class, its interface (reached through GetObjectInPath) and its parameter structure. Values outside a
// field's range are refused with DSERR_INVALIDPARAM.
#pragma once

#include "dsound/dsound.h"

namespace DSound::Detail {

constexpr GUID effectGuid(uint32_t first) {
  return GUID{first, 0x62F4, 0x4A1B, {0x9D, 0x35, 0x07, 0xC4, 0x5E, 0x61, 0x2A, 0x90}};
}

}  // namespace DSound::Detail

constexpr GUID GUID_All_Objects = DSound::Detail::effectGuid(0xB8A3E100);
constexpr GUID GUID_DSFX_STANDARD_CHORUS = DSound::Detail::effectGuid(0xB8A3E101);
constexpr GUID GUID_DSFX_STANDARD_COMPRESSOR = DSound::Detail::effectGuid(0xB8A3E102);
constexpr GUID GUID_DSFX_STANDARD_DISTORTION = DSound::Detail::effectGuid(0xB8A3E103);
constexpr GUID GUID_DSFX_STANDARD_ECHO = DSound::Detail::effectGuid(0xB8A3E104);
constexpr GUID GUID_DSFX_STANDARD_FLANGER = DSound::Detail::effectGuid(0xB8A3E105);
constexpr GUID GUID_DSFX_STANDARD_GARGLE = DSound::Detail::effectGuid(0xB8A3E106);
constexpr GUID GUID_DSFX_STANDARD_I3DL2REVERB = DSound::Detail::effectGuid(0xB8A3E107);
constexpr GUID GUID_DSFX_STANDARD_PARAMEQ = DSound::Detail::effectGuid(0xB8A3E108);
constexpr GUID GUID_DSFX_WAVES_REVERB = DSound::Detail::effectGuid(0xB8A3E109);

constexpr GUID IID_IDirectSoundFXChorus = DSound::Detail::effectGuid(0xB8A3E201);
constexpr GUID IID_IDirectSoundFXCompressor = DSound::Detail::effectGuid(0xB8A3E202);
constexpr GUID IID_IDirectSoundFXDistortion = DSound::Detail::effectGuid(0xB8A3E203);
constexpr GUID IID_IDirectSoundFXEcho = DSound::Detail::effectGuid(0xB8A3E204);
constexpr GUID IID_IDirectSoundFXFlanger = DSound::Detail::effectGuid(0xB8A3E205);
constexpr GUID IID_IDirectSoundFXGargle = DSound::Detail::effectGuid(0xB8A3E206);
constexpr GUID IID_IDirectSoundFXI3DL2Reverb = DSound::Detail::effectGuid(0xB8A3E207);
constexpr GUID IID_IDirectSoundFXParamEq = DSound::Detail::effectGuid(0xB8A3E208);
constexpr GUID IID_IDirectSoundFXWavesReverb = DSound::Detail::effectGuid(0xB8A3E209);

// Wet/dry mixes are percent wet; delays milliseconds; gains decibels; frequencies hertz.
// Waveforms: 0 triangle, 1 sine. Phases: 0 to 4 for -180, -90, 0, 90 and 180 degrees.
struct DSFXChorus {
  float fWetDryMix;  // 0 to 100, 50 at first
  float fDepth;      // percent, 0 to 100, 10
  float fFeedback;   // percent, -99 to 99, 25
  float fFrequency;  // of the modulation, 0 to 10, 1.1
  LONG lWaveform;    // 1
  float fDelay;      // 0 to 20, 16
  LONG lPhase;       // 3
};

struct DSFXFlanger {
  float fWetDryMix;  // 0 to 100, 50
  float fDepth;      // 0 to 100, 100
  float fFeedback;   // -99 to 99, -50
  float fFrequency;  // 0 to 10, 0.25
  LONG lWaveform;    // 1
  float fDelay;      // 0 to 4, 2
  LONG lPhase;       // 2
};

struct DSFXEcho {
  float fWetDryMix;   // 0 to 100, 50
  float fFeedback;    // percent, 0 to 100, 50
  float fLeftDelay;   // 1 to 2000, 500
  float fRightDelay;  // 1 to 2000, 500
  LONG lPanDelay;     // 0 or 1 (the echoes swap sides), 0
};

struct DSFXDistortion {
  float fGain;                   // -60 to 0, -18
  float fEdge;                   // percent, 0 to 100, 15
  float fPostEQCenterFrequency;  // 100 to 8000, 2400
  float fPostEQBandwidth;        // 100 to 8000, 2400
  float fPreLowpassCutoff;       // 100 to 8000, 8000
};

struct DSFXCompressor {
  float fGain;       // -60 to 60, 0
  float fAttack;     // 0.01 to 500, 10
  float fRelease;    // 50 to 3000, 200
  float fThreshold;  // -60 to 0, -20
  float fRatio;      // 1 to 100, 3
  float fPredelay;   // 0 to 4, 4
};

struct DSFXGargle {
  DWORD dwRateHz;     // 1 to 1000, 20
  DWORD dwWaveShape;  // 0 triangle, 1 square; 0
};

struct DSFXParamEq {
  float fCenter;     // 80 to 16000, 8000
  float fBandwidth;  // semitones, 1 to 36, 12
  float fGain;       // -15 to 15, 0
};

// Levels in hundredths of a decibel, times and delays in seconds, diffusion and density in percent.
struct DSFXI3DL2Reverb {
  LONG lRoom;                 // -10000 to 0, -1000
  LONG lRoomHF;               // -10000 to 0, -100
  float flRoomRolloffFactor;  // 0 to 10, 0
  float flDecayTime;          // 0.1 to 20, 1.49
  float flDecayHFRatio;       // 0.1 to 2, 0.83
  LONG lReflections;          // -10000 to 1000, -2602
  float flReflectionsDelay;   // 0 to 0.3, 0.007
  LONG lReverb;               // -10000 to 2000, 200
  float flReverbDelay;        // 0 to 0.1, 0.011
  float flDiffusion;          // 0 to 100, 100
  float flDensity;            // 0 to 100, 100
  float flHFReference;        // 20 to 20000, 5000
};

// Preset 0 is the default values; 1 to 23 the environments generic, padded cell, room, bathroom, living
// room, stone room, auditorium, concert hall, cave, arena, hangar, carpeted hallway, hallway, stone
// corridor, alley, forest, city, mountains, quarry, plain, parking area, sewer pipe and underwater.
constexpr DWORD DSFX_I3DL2_ENVIRONMENT_PRESET_DEFAULT = 0;
constexpr DWORD DSFX_I3DL2_ENVIRONMENT_PRESET_GENERIC = 1;
constexpr DWORD DSFX_I3DL2_ENVIRONMENT_PRESET_HANGAR = 11;
constexpr DWORD DSFX_I3DL2_ENVIRONMENT_PRESET_UNDERWATER = 23;

struct DSFXWavesReverb {
  float fInGain;           // -96 to 0, 0
  float fReverbMix;        // -96 to 0, 0
  float fReverbTime;       // milliseconds, 0.001 to 3000, 1000
  float fHighFreqRTRatio;  // 0.001 to 0.999, 0.001
};

struct IDirectSoundFXChorus : IUnknown {
  virtual HRESULT SetAllParameters(const DSFXChorus* parameters) = 0;
  virtual HRESULT GetAllParameters(DSFXChorus* parameters) = 0;
};

struct IDirectSoundFXFlanger : IUnknown {
  virtual HRESULT SetAllParameters(const DSFXFlanger* parameters) = 0;
  virtual HRESULT GetAllParameters(DSFXFlanger* parameters) = 0;
};

struct IDirectSoundFXEcho : IUnknown {
  virtual HRESULT SetAllParameters(const DSFXEcho* parameters) = 0;
  virtual HRESULT GetAllParameters(DSFXEcho* parameters) = 0;
};

struct IDirectSoundFXDistortion : IUnknown {
  virtual HRESULT SetAllParameters(const DSFXDistortion* parameters) = 0;
  virtual HRESULT GetAllParameters(DSFXDistortion* parameters) = 0;
};

struct IDirectSoundFXCompressor : IUnknown {
  virtual HRESULT SetAllParameters(const DSFXCompressor* parameters) = 0;
  virtual HRESULT GetAllParameters(DSFXCompressor* parameters) = 0;
};

struct IDirectSoundFXGargle : IUnknown {
  virtual HRESULT SetAllParameters(const DSFXGargle* parameters) = 0;
  virtual HRESULT GetAllParameters(DSFXGargle* parameters) = 0;
};

struct IDirectSoundFXParamEq : IUnknown {
  virtual HRESULT SetAllParameters(const DSFXParamEq* parameters) = 0;
  virtual HRESULT GetAllParameters(DSFXParamEq* parameters) = 0;
};

struct IDirectSoundFXI3DL2Reverb : IUnknown {
  virtual HRESULT SetAllParameters(const DSFXI3DL2Reverb* parameters) = 0;
  virtual HRESULT GetAllParameters(DSFXI3DL2Reverb* parameters) = 0;
  // Replaces every parameter by the preset's.
  virtual HRESULT SetPreset(DWORD preset) = 0;
  // The last preset set (0 until one is).
  virtual HRESULT GetPreset(DWORD* preset) = 0;
};

struct IDirectSoundFXWavesReverb : IUnknown {
  virtual HRESULT SetAllParameters(const DSFXWavesReverb* parameters) = 0;
  virtual HRESULT GetAllParameters(DSFXWavesReverb* parameters) = 0;
};
