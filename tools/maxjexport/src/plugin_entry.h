// The library's entry and what it records: the module handle that the resource calls need, and the string
// loader over the library's string table.
#pragma once

#include "maxsdk/win32.h"

// The module handle, null until the library entry has run.
HINSTANCE moduleHandle();
// String `id` of the string table in a buffer that the next call reuses; null before the module handle is
// known and for a missing or empty string.
const char* loadResourceString(UINT id);

// The library entry: records the module handle and initialises the controls on its first call.
extern "C" __attribute__((visibility("default"))) BOOL DllMain(HINSTANCE instance, DWORD reason, void* reserved);
