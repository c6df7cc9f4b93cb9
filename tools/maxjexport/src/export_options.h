// The process-wide options of the export that the options dialog writes and the export run reads: they
// live in the library and keep their values from one export to the next. They are exported with C names so
// that the host's tests can read them.
#pragma once

#include "maxsdk/win32.h"

extern "C" {
// The scale of every exported distance; 1.0 when the library loads.
__attribute__((visibility("default"))) extern float exportScale;
// Export without textures; false when the library loads, cleared each time the options dialog opens.
__attribute__((visibility("default"))) extern bool noTextures;
}

// The options dialog's procedure (dialog 105).
INT_PTR exportOptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
