// For tests only: a look into the I/O worker thread that reads files opened read only, so that a test can see
// which system reads a file read makes and hold a read in flight; a hook on every read call; and a hook on
// every file write, so that a test can watch writes and fail them or cut them short.
#pragma once

#include <stdint.h>

#include "jsys/export.h"
#include "jsys/file.h"

JSYS_BEGIN_DECLS

// Runs on the worker thread before each of its system reads, with the read's file offset and size.
typedef void (*JIF_ReadHook)(void* data, uint32_t offset, uint32_t size);

// Installs the hook (null removes it). Waits while the worker runs the hook installed before.
JSYS_API void JIF_SetReadHook(JIF_ReadHook hook, void* data);
// The number of system reads made for the asynchronous reads of files since the process started: by the
// worker, or by the host thread in its stead while no hook is installed.
JSYS_API uint32_t JIF_SystemReadCount(void);

// Runs on the writing thread before each JIF_Write or JIF_WriteAt that has bytes to write, with the file
// position written at and the bytes to be written. Returns how many of the leading bytes may be written: `count` lets the write through,
// less cuts it short (0 writes nothing); a negative value fails it, and the write returns -1.
typedef int32_t (*JIF_WriteHook)(void* data, JIF_FileHandle* handle, uint32_t offset, const void* buffer,
                                 int32_t count);

// Installs the hook (null removes it). Writes belong to the host thread, as JIF_Write does.
JSYS_API void JIF_SetWriteHook(JIF_WriteHook hook, void* data);

// Runs on the calling thread as each JIF_Read, JIF_ReadAt or JIF_ReadDirect that has bytes to read begins,
// before any byte is read (also when the bytes will come from the read cache), with the handle, the file
// offset read from and the count; so that a test can change the file between two reads of a reader.
typedef void (*JIF_ReadCallHook)(void* data, JIF_FileHandle* handle, uint32_t offset, int32_t count);

// Installs the hook (null removes it). Reads belong to the host thread, as writes do.
JSYS_API void JIF_SetReadCallHook(JIF_ReadCallHook hook, void* data);

// Runs before each JIF_Flush. A negative result fails the flush (JIF_Flush returns -1 and nothing is synced);
// anything else lets it through.
typedef int32_t (*JIF_FlushHook)(void* data, JIF_FileHandle* handle);

// Installs the hook (null removes it). Flushes belong to the host thread, as writes do.
JSYS_API void JIF_SetFlushHook(JIF_FlushHook hook, void* data);

JSYS_END_DECLS
