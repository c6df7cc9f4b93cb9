// Opening a document with the program the user chose for it, as Win32's shell does; the host shows the path
// to the user in its stead.
#pragma once

#include "maxsdk/export.h"
#include "maxsdk/win32.h"

// A value above 32 on success, as Win32 answers; 2 (file not found) for a missing file.
MAXSDK_API HINSTANCE ShellExecuteA(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                                   int show);
