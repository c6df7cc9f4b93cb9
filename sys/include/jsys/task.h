// Preemptive threads of the kit ("thread tasks") and the processor count. A thread task runs an entry function
// on a thread of its own, at a chosen priority and optionally pinned to the first processor; its id is known
// inside the thread through JIF_CurrentTaskId.
#pragma once

#include <stdint.h>

#include "jsys/export.h"

JSYS_BEGIN_DECLS

// The id of a thread task: a small positive number; 0 stands for a thread that no JIF_CreateTask started.
typedef intptr_t JIF_TaskId;

// The function a thread task runs; its result is the thread's exit code.
typedef int (*JIF_TaskEntry)(void* argument);

// Starts `entry(argument)` on a new thread and stores its id through `id` when that is not null (a thread
// started without `id` cannot be waited for). A `processor` other than -1 pins the thread to the first
// processor. `priority`: greater than 1 highest, 1 above normal, -10 idle, less than -1 lowest, -1 below
// normal, 0 normal. Returns 0, or -1 when the thread could not be created or pinned (no thread runs then).
JSYS_API int JIF_CreateTask(JIF_TaskEntry entry, void* argument, JIF_TaskId* id, int processor, int priority);

// Waits at most 5 seconds for the thread task to end and gives up its id, which is invalid afterwards. Returns
// non-zero when the thread ended; 0 when the wait timed out (the thread goes on running on its own) or the id
// is unknown.
JSYS_API int JIF_WaitTask(JIF_TaskId id);

// The id of the calling thread when JIF_CreateTask started it, else 0.
JSYS_API JIF_TaskId JIF_CurrentTaskId(void);

// Stores the number of processors the system reports; returns 0.
JSYS_API int JIF_ProcessorCount(int* count);

JSYS_END_DECLS
