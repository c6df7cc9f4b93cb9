// The platform's basic names as our Direct3D 8 and DirectSound 8 layers use them: fixed-width integer types,
// result codes, rectangles and points, the root component interface and the window handle.
#pragma once

#include <cstdint>

#include "jcom/unknown.h"
#include "jcom/uuid.h"

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using LONG = int32_t;
using ULONG = uint32_t;
using UINT = uint32_t;
using INT = int32_t;
using BOOL = int32_t;
using FLOAT = float;
using HRESULT = int32_t;
using LPVOID = void*;
using LPCVOID = const void*;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);

constexpr bool SUCCEEDED(HRESULT result) { return result >= 0; }
constexpr bool FAILED(HRESULT result) { return result < 0; }

using GUID = Com::UUID;
using REFGUID = const GUID&;
using REFIID = const GUID&;

struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};

struct POINT {
  LONG x;
  LONG y;
};

// The root interface under the platform's own method names.
struct IUnknown {
  virtual HRESULT QueryInterface(REFIID interfaceId, void** out) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  virtual ~IUnknown() = default;
};

// A window handle names a window record kept by the "OS" driver (a real window with its drawing context, or a
// headless surface and its size); 0 names no window.
struct WindowRecord;
using HWND = WindowRecord*;
