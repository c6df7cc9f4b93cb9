/*
 * Keeps one process-wide heap copy of the root directory; setting it frees the old copy and ends
 * pointers returned earlier.
 */
#include "jsys/root_dir.h"

#include <stdlib.h>
#include <string.h>

namespace {
char* rootDir = nullptr;
}

extern "C" const char* JIF_SetRootDir(const char* root) {
  free(rootDir);
  rootDir = root ? strdup(root) : nullptr;
  return rootDir;
}

extern "C" const char* JIF_InitFileServing(const char* root) { return JIF_SetRootDir(root); }

extern "C" const char* JIF_RootDir(void) { return rootDir ? rootDir : ""; }
