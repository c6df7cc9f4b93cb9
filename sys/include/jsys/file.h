// Files of the whole kit: open, read, write, seek, and pre-reads into the process-wide read cache. Files opened
// only for reading are read in whole 32 KB blocks on the I/O worker thread while the calling cooperative task
// yields; files opened for writing are read and written directly at the system's file position.
#pragma once

#include <stdint.h>

#include "jsys/export.h"
#include "jsys/root_dir.h"

JSYS_BEGIN_DECLS

// One open or duplicate of a file, with its own position. Every function below belongs to the host thread of
// the cooperative tasks.
typedef struct JIF_FileHandle JIF_FileHandle;

// What JIF_Open gives for a file it cannot open.
#define JIF_INVALID_FILE ((JIF_FileHandle*)-1)

// Opens the file at `path`, in which "$ROOT$" and "root:" stand for the root directory. Flags: 2 opens for
// reading and writing and empties the file, creating it when missing; 4 opens for reading and writing,
// creating the file when missing; without either the file is opened read only and must exist; other bits have
// no effect. A name missing in its exact form finds an existing file whose name differs only in case (a new
// file takes the name as given). A file opened for writing is locked against other writers. Files of 4 GiB or
// more are refused. Only the path and the flags are read: a further argument is ignored. Returns a handle at
// position 0, or JIF_INVALID_FILE.
JSYS_API JIF_FileHandle* JIF_Open(const char* path, int flags, ...);
// A new handle on the same file at the same position, or JIF_INVALID_FILE when out of memory.
JSYS_API JIF_FileHandle* JIF_Dup(JIF_FileHandle* handle);
// Ends the handle's pre-read, if one is in flight, and drops the handle; the last handle of a file closes it.
// A null handle is allowed. Returns 0.
JSYS_API int JIF_Close(JIF_FileHandle* handle);

// Reads up to count bytes at the handle's position, which advances by the bytes delivered (0 at or beyond the
// end of the file). On a file opened read only the buffer may be null: the bytes are then skipped.
JSYS_API int32_t JIF_Read(JIF_FileHandle* handle, void* buffer, int32_t count);
// Writes at the system's position of the file, which all handles of a file share, never past 4 GiB - 1.
// Returns the bytes written; the handle's position advances by them.
JSYS_API int32_t JIF_Write(JIF_FileHandle* handle, const void* buffer, int32_t count);
// Writes at `offset` of a file opened for writing, never past 4 GiB - 1, without moving the handle's position
// or the system's. Returns the bytes written (0 for a count of 0 or less).
JSYS_API int32_t JIF_WriteAt(JIF_FileHandle* handle, uint32_t offset, const void* buffer, int32_t count);
// Reads up to count bytes at `offset`. On a file opened for writing this is one system read at the offset,
// which moves neither the handle's position nor the system's; on a file opened read only it goes through the
// read cache as JIF_LSeek to the offset and JIF_Read do, leaving the handle after the bytes delivered. Returns
// the bytes read (0 at or beyond the end of the file, for a count of 0 or less, and for a failed system read).
JSYS_API int32_t JIF_ReadAt(JIF_FileHandle* handle, uint32_t offset, void* buffer, int32_t count);
// Sets the handle's position from the beginning (origin 0), the current position (1) or the end of the file
// (2), and returns it; on a file opened for writing the system's position follows. -1 for any other origin.
JSYS_API int32_t JIF_LSeek(JIF_FileHandle* handle, int32_t offset, int origin);

// Seeks the handle to the offset and starts bringing [offset, offset + length) into the read cache, at most
// half the cache from the block that holds the offset. The handle is left at the offset whatever was cached
// already: the next JIF_Read delivers the bytes from the offset on (waiting, while the pre-read is in flight,
// for the bytes it brings). Returns the handle.
JSYS_API JIF_FileHandle* JIF_PreRead(JIF_FileHandle* handle, uint32_t offset, uint32_t length);
// 1 while the handle's read is in flight, 0 when it has ended, -1 when it ended and failed with nothing
// cached. Finished reads are delivered at each look; with `wait` set it waits, without running other tasks,
// until the answer is not 1.
JSYS_API int JIF_PreReadStatus(JIF_FileHandle* handle, int wait);
// Ends the handle's read: a read not begun yet is cancelled; one under way is waited for.
JSYS_API void JIF_ClosePreRead(JIF_FileHandle* handle);
// The size of the read cache, 0x200000 bytes.
JSYS_API uint32_t JIF_FileCacheSize(void);

// The file's size (0 when it cannot be learnt).
JSYS_API uint32_t JIF_FileSize(JIF_FileHandle* handle);
// Reads `count` bytes at `offset` from the file itself, past the read cache and without moving the handle's
// position, so that what another program wrote since is seen; the bytes read, or -1.
JSYS_API int32_t JIF_ReadDirect(JIF_FileHandle* handle, uint32_t offset, void* buffer, int32_t count);
// Copies `count` bytes at `offset` from what pre-reads of the file have brought in, when they hold every one of
// them; returns `count`, else 0 (the buffer's bytes then mean nothing). Reads nothing from the file and never
// waits.
JSYS_API int32_t JIF_ReadPreRead(JIF_FileHandle* handle, uint32_t offset, void* buffer, int32_t count);
// 1 when an open of the file for writing, by this or another program, holds its writer's lock (JIF_Open for
// writing is refused then); 0 when none does or the file cannot be opened.
JSYS_API int JIF_WriterHolds(const char* path);
// 0, or -1 when the system could not flush the file.
JSYS_API int JIF_Flush(JIF_FileHandle* handle);
// The last write time in seconds since 1970-01-01 UTC, or -1 on failure.
JSYS_API int32_t JIF_LastModifyTime(JIF_FileHandle* handle);

// Copies the file, replacing an existing target; the root prefixes have no meaning here. 0 or -1.
JSYS_API int JIF_CopyFile(const char* existingName, const char* newName);
// Deletes the file ("$ROOT$" and "root:" stand for the root directory). 0 or -1.
JSYS_API int JIF_DeleteFile(const char* name);

typedef struct JIF_DiskSpace {
  uint32_t bytesPerSector;
  uint32_t bytesPerCluster;
  uint32_t freeClusters;
  uint32_t totalClusters;
} JIF_DiskSpace;

// Fills the record for the disk that holds `rootPath`; counts beyond 32 bits read as 0xFFFFFFFF. 0, or -1.
JSYS_API int JIF_DiskInfo(const char* rootPath, JIF_DiskSpace* space);

JSYS_END_DECLS
