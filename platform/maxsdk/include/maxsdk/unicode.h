// Conversion of 8-bit text into the UTF-16 text that the property calls take, as Win32 gives it.
#pragma once

#include "maxsdk/export.h"
#include "maxsdk/win32.h"

// Code page CP_UTF8 only. `size` -1 converts up to and including the terminator. With `wideSize` 0 the
// number of UTF-16 units needed; else the units written, 0 when they do not fit or the text is no UTF-8.
MAXSDK_API int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int size, LPWSTR wide, int wideSize);
