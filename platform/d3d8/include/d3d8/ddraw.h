// The part of DirectDraw 7 that sizes texture budgets: a DirectDraw object that reports the adapter's video
// memory for a set of surface capabilities.
#pragma once

#include "d3d8/d3d8.h"

constexpr DWORD DDSCAPS_OFFSCREENPLAIN = 0x40;
constexpr DWORD DDSCAPS_PRIMARYSURFACE = 0x200;
constexpr DWORD DDSCAPS_TEXTURE = 0x1000;
constexpr DWORD DDSCAPS_3DDEVICE = 0x2000;
constexpr DWORD DDSCAPS_VIDEOMEMORY = 0x4000;
constexpr DWORD DDSCAPS_LOCALVIDMEM = 0x10000000;

struct DDSCAPS2 {
  DWORD dwCaps;
  DWORD dwCaps2;
  DWORD dwCaps3;
  DWORD dwCaps4;
};

struct IDirectDraw7 : IUnknown {
  virtual HRESULT GetAvailableVidMem(DDSCAPS2* caps, DWORD* total, DWORD* free) = 0;
};

D3D8_API extern const GUID IID_IDirectDraw7;

// A DirectDraw object for the default adapter (a null guid); E_NOINTERFACE for another interface.
D3D8_API HRESULT DirectDrawCreateEx(GUID* adapter, void** out, REFIID interfaceId, IUnknown* outer);
