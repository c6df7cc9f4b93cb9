// Directory listings and directory creation. A listing walks every entry of one directory, "." and ".."
// included; each entry gets its kind, full name, size and times. The end of a listing is an empty name.
#pragma once

#include <stdint.h>

#include "jsys/export.h"

JSYS_BEGIN_DECLS

enum JIF_EntryKind {
  JIF_EntryHiddenOrSystem = 0,
  JIF_EntryFile = 1,
  JIF_EntryDirectory = 2,
};

// A point in time as a count of 100-nanosecond units since 1601-01-01 UTC, low word first.
typedef struct JIF_FileTime {
  uint32_t low;
  uint32_t high;
} JIF_FileTime;

// Owned by the caller, filled by jsys.
typedef struct JIF_Directory {
  void* findHandle;       // null when the listing is empty or closed
  int kind;               // a JIF_EntryKind
  const char* path;       // the path given to JIF_DirectoryOpen, unchanged
  char name[256];         // path, a backslash unless the path ends in one, the entry's name; "" at the end
  uint32_t size;          // low 32 bits of the entry's size in bytes
  JIF_FileTime creationTime;
  JIF_FileTime lastWriteTime;
  JIF_FileTime lastAccessTime;
  void* findData;         // private to jsys
} JIF_Directory;

// Lists `path` (a leading "$ROOT$" stands for the root directory); the first entry is current. Returns 0.
JSYS_API int JIF_DirectoryOpen(const char* path, JIF_Directory* listing);
// Makes the next entry current; at the end the name becomes empty. Returns 0.
JSYS_API int JIF_DirectoryRead(JIF_Directory* listing);
JSYS_API int JIF_DirectoryClose(JIF_Directory* listing);

// 0 created, 1 already a directory, -1 something else of that name, else minus the system's error code.
// Only the last level is created.
JSYS_API int JIF_DirectoryCreate(const char* path);
// 0, or -1 when the system refused (the directory must be empty).
JSYS_API int JIF_DirectoryDelete(const char* path);

JSYS_END_DECLS
