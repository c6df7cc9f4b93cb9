// The few user and memory calls of the platform that the display driver makes beside Direct3D: the memory
// figures and the cursor's visibility and confinement (applied to the window of the latest device).
#pragma once

#include <cstddef>

#include "d3d8/d3d8.h"

struct MEMORYSTATUS {
  DWORD dwLength;
  DWORD dwMemoryLoad;
  std::size_t dwTotalPhys;
  std::size_t dwAvailPhys;
  std::size_t dwTotalPageFile;
  std::size_t dwAvailPageFile;
  std::size_t dwTotalVirtual;
  std::size_t dwAvailVirtual;
};

D3D8_API void GlobalMemoryStatus(MEMORYSTATUS* status);
// The display counter after the change: the cursor shows while it is 0 or more.
D3D8_API int ShowCursor(BOOL show);
// Confines the cursor to the rectangle in the window's pixels; null frees it.
D3D8_API BOOL ClipCursor(const RECT* rect);
