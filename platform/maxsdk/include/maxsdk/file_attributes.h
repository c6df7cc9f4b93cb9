// File copy and the read-only attribute, as Win32 gives them. Paths may use "\" or "/". Read-only is a file
// without its owner's write bit (read by stat, so that it holds for root too); clearing it adds that bit; a
// copy keeps the source's mode bits.
#pragma once

#include "maxsdk/export.h"
#include "maxsdk/win32.h"

// Copies the file over `newName` (refused when it exists and `failIfExists` is set); TRUE or FALSE.
MAXSDK_API BOOL CopyFileA(LPCSTR existingName, LPCSTR newName, BOOL failIfExists);
// FILE_ATTRIBUTE_READONLY and FILE_ATTRIBUTE_DIRECTORY as they apply, else FILE_ATTRIBUTE_NORMAL;
// INVALID_FILE_ATTRIBUTES for a missing file.
MAXSDK_API DWORD GetFileAttributesA(LPCSTR name);
// Sets or clears the read-only attribute as `attributes` says; the other attributes are not kept here.
MAXSDK_API BOOL SetFileAttributesA(LPCSTR name, DWORD attributes);
