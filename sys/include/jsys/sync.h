// Synchronisation objects shared between threads: re-entrant critical sections, mutexes (a semaphore of one
// unit: not re-entrant, releasable by any thread), counting semaphores and manual or automatic reset events.
// Every object is owned by its creator until the matching destroy function.
#pragma once

#include "jsys/export.h"

JSYS_BEGIN_DECLS

typedef struct JIF_CriticalSection JIF_CriticalSection;
typedef struct JIF_Mutex JIF_Mutex;
typedef struct JIF_Semaphore JIF_Semaphore;
typedef struct JIF_Event JIF_Event;

// Critical sections: the owning thread may enter again; it leaves as often as it entered.
JSYS_API JIF_CriticalSection* JIF_CreateCriticalSection(void);
JSYS_API void JIF_EnterCriticalSection(JIF_CriticalSection* section);
JSYS_API void JIF_ExitCriticalSection(JIF_CriticalSection* section);
JSYS_API void JIF_DestroyCriticalSection(JIF_CriticalSection* section);

// Mutexes. Enter waits without time-out and returns 0 when acquired; Exit returns non-zero when it released the
// unit, 0 when the mutex was not held. Destroy ignores a null mutex.
JSYS_API JIF_Mutex* JIF_CreateMutex(void);
JSYS_API int JIF_EnterMutex(JIF_Mutex* mutex);
JSYS_API int JIF_ExitMutex(JIF_Mutex* mutex);
JSYS_API void JIF_DestroyMutex(JIF_Mutex* mutex);

// Counting semaphores, created with count 0 and the given maximum (null when the maximum is less than 1).
// Request waits without time-out for a unit and returns 0 when it got one. Release gives back `count` units one
// at a time and returns `count` when all went back, 0 when the maximum refused one or `count` was 0. Destroy
// ignores a null semaphore.
JSYS_API JIF_Semaphore* JIF_CreateSemaphore(int maximumCount);
JSYS_API int JIF_RequestSemaphore(JIF_Semaphore* semaphore);
JSYS_API int JIF_ReleaseSemaphore(JIF_Semaphore* semaphore, int count);
JSYS_API void JIF_DestroySemaphore(JIF_Semaphore* semaphore);

// Events. A manual-reset event stays set until reset and releases every waiter; an automatic-reset event
// releases one waiter and is reset by it. Set, Reset and Destroy return non-zero on success. WaitEvent waits
// without time-out and returns 0 when the event was signalled. The timed waits take seconds, rounded to whole
// milliseconds.
JSYS_API JIF_Event* JIF_CreateEvent(int manualReset, int initiallySet);
JSYS_API int JIF_SetEvent(JIF_Event* event);
JSYS_API int JIF_ResetEvent(JIF_Event* event);
JSYS_API int JIF_WaitEvent(JIF_Event* event);
// 1 when the event was signalled, 0 on time-out or failure.
JSYS_API int JIF_WaitEventTimed(JIF_Event* event, double seconds);
// Waits until any one of `count` events is signalled; when several are, the first of them in the array is
// taken. Returns at once when the arguments are invalid.
JSYS_API void JIF_WaitMultipleEvents(int count, JIF_Event* const* events);
// 1 when one of the events was signalled, 0 on time-out, -1 when the wait failed (null array or event, count
// less than 1 or more than 64).
JSYS_API int JIF_WaitMultipleEventsTimed(int count, JIF_Event* const* events, double seconds);
JSYS_API int JIF_DestroyEvent(JIF_Event* event);

JSYS_END_DECLS
