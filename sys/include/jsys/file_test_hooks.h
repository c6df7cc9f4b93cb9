// For tests only: a look into the I/O worker thread that reads files opened read only, so that a test can see
// which system reads a file read makes and hold a read in flight.
#pragma once

#include <stdint.h>

#include "jsys/export.h"

JSYS_BEGIN_DECLS

// Runs on the worker thread before each of its system reads, with the read's file offset and size.
typedef void (*JIF_ReadHook)(void* data, uint32_t offset, uint32_t size);

// Installs the hook (null removes it). Waits while the worker runs the hook installed before.
JSYS_API void JIF_SetReadHook(JIF_ReadHook hook, void* data);
// The number of system reads the worker has made since the process started.
JSYS_API uint32_t JIF_SystemReadCount(void);

JSYS_END_DECLS
