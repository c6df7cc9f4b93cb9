// Environment variables and facts of the running system: its name and version, the wall clock, sleeping and
// a plausibility test for pointers.
#pragma once

#include <stdint.h>

#include "jsys/export.h"

JSYS_BEGIN_DECLS

// Stores the variable's value (the environment's own text) or null when it is not set. Returns 0.
JSYS_API int JIF_GetEnvironment(const char* name, const char** value);
JSYS_API int JIF_OperatingSystem(const char** name, int* majorVersion, int* minorVersion);

// Seconds since 1601-01-01 UTC.
JSYS_API double JIF_CurrentTime(void);
// High word: seconds since 1900-01-01 UTC modulo 2^32; low word: the binary fraction of the second.
JSYS_API uint64_t JIF_CurrentTimeNTP(void);

// Sleeps the whole milliseconds nearest to `seconds`; a negative time does not sleep. Returns 0.
JSYS_API int JIF_Sleep(double seconds);
// Gives up the rest of the thread's time slice. Returns 0.
JSYS_API int JIF_Yield(void);
// -1 when the value is odd or below 0x10000, else 0.
JSYS_API int JIF_ValidatePointer(uintptr_t pointer);

JSYS_END_DECLS
