// The process's page-granular memory pool, on which the process allocator builds its heap. Blocks are
// committed in ascending, adjacent order and are never given back; the pool only grows.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "jsys/export.h"

JSYS_BEGIN_DECLS

// Reads the system's page size on the first call and returns the kept value on every call. Must run before
// JIF_MemAlloc.
JSYS_API size_t JIF_MemInit(void);

// Commits a read-write block of `size` rounded up to whole pages and returns it, or null when nothing could be
// committed (0 bytes, or no address space left). The total grows by the rounded size either way.
JSYS_API void* JIF_MemAlloc(size_t size);

// Rounds `*size` up to a whole multiple of 64 MiB, writes the rounded size back and commits a block of it like
// JIF_MemAlloc.
JSYS_API void* JIF_MemAllocMin(size_t* size);

// The bytes asked of both allocation functions so far, rounded, modulo 2^32.
JSYS_API uint32_t JIF_MemTotal(void);

JSYS_END_DECLS
