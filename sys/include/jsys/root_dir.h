// The root directory of file serving. Paths that begin "$ROOT$" (and, for files, "root:") are relative to it
// and never climb out of it.
#pragma once

#include "jsys/export.h"

JSYS_BEGIN_DECLS

// Frees the previous root, keeps a copy of `root` and returns the copy.
JSYS_API const char* JIF_SetRootDir(const char* root);
JSYS_API const char* JIF_InitFileServing(const char* root);
// The root, or "" when it is unset.
JSYS_API const char* JIF_RootDir(void);

JSYS_END_DECLS
