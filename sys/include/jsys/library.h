// Dynamic libraries: load by name, find a function, unload, and the text of the last failure. Bare names are
// looked up in the kit's own folders and along PATH, and loaded by the full path found; every load is reported.
#pragma once

#include "jsys/export.h"

JSYS_BEGIN_DECLS

typedef void* JIF_Library;

// Appends ".so" to `baseName` and loads it like JIF_ImportExternalFile. 0, or -1 ("Filename too long" when
// the name plus 4 exceeds 256 characters).
JSYS_API int JIF_ImportExternal(const char* baseName, JIF_Library* library);
// 0 and the handle, or -1 with the error text "Could not load library '%s': %d".
JSYS_API int JIF_ImportExternalFile(const char* fileName, JIF_Library* library);
// Looks `name` up, then "_" and the name; 0 and the address, or -1, a null address and the error text.
JSYS_API int JIF_GetExternalFunction(JIF_Library library, const char* name, void** function);
JSYS_API int JIF_UnloadExternal(JIF_Library library);
// The text of the last failure of the functions above; successful calls leave it.
JSYS_API const char* JIF_ImportError(void);
// The loader's own words for the last library that failed to load ("...: undefined symbol: ..."), or the
// system's text for its error code when the loader gave none.
JSYS_API const char* JIF_ImportReason(void);

JSYS_END_DECLS
