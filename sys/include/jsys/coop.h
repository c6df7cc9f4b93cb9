// Cooperative tasks: fibres on one host thread, switched only inside these calls, picked by priority; their
// local storage, events and poll callbacks, and the zero-based time of the whole system.
#pragma once

#include <stdint.h>

#include "jsys/export.h"

JSYS_BEGIN_DECLS

// The entry of a cooperative task; its result is ignored.
typedef int (*JIF_CoopTaskEntry)(void* argument);
// A poll callback; a non-zero result asks for a reschedule.
typedef int (*JIF_PollCallback)(void* data);

// The functions below belong to the host thread: the thread that first used the scheduler. Called on another
// thread, one does nothing, reports its name once per call and gives its failure result (-1, 0 or nothing).
// The exceptions answer on any thread: JIF_CurrentTaskIdCoop (-1 where no task runs), the local-storage
// functions (a thread other than the host keeps values of its own), JIF_YieldWaiting and the three zero-based
// time functions.

// Makes sure the calling thread hosts the tasks. Returns 0, or -1 when another thread hosts them.
JSYS_API int JIF_HostTasksCoop(void* parameter);
// For code of other libraries that belongs to the host thread: 1 on the host thread (the first use of the
// tasks makes the caller their host), else 0 after the same report as a task function, naming `function`.
JSYS_API int JIF_OnHostThreadCoop(const char* function);
// Sets the idle mode (1: give up the processor while no task is ready). Returns the mode.
JSYS_API int JIF_SetCoopMode(int idleMode);

// Creates a ready task of priority 3 that runs when the scheduler next picks it. Returns 0, or -1 when the task
// could not be made.
JSYS_API int JIF_CreateTaskCoop(JIF_CoopTaskEntry entry, void* argument, int* taskId);
// Runs other tasks until the task's entry has returned, then frees the task. Returns 0, or -1 for an invalid id,
// a free slot or a task that has already ended.
JSYS_API int JIF_WaitTaskCoop(int taskId);
// The current task's id; -1 on a thread that does not host the tasks.
JSYS_API int JIF_CurrentTaskIdCoop(void);
// The current task's run time in ticks, including its running slice.
JSYS_API uint64_t JIF_CurrentTaskTimeCoop(void);

// Priorities run from 0 (never picked) to 4 (first picked).
JSYS_API int JIF_TaskPriority(int taskId);
JSYS_API int JIF_SetTaskPriority(int taskId, int priority);
JSYS_API int JIF_TaskSuspended(int taskId);
JSYS_API int JIF_SetTaskSuspended(int taskId, int suspended);
// The current task sleeps at least that long while other tasks run.
JSYS_API int JIF_SuspendFor(float seconds);
// Polls, then lets the other ready tasks of the same priority run before the caller goes on.
JSYS_API void JIF_YieldCoop(void);
// Lets others run while the caller waits for something held elsewhere (a spin lock): the other tasks, as
// JIF_YieldCoop, on the host thread; the system's other threads on any other thread.
JSYS_API void JIF_YieldWaiting(void);
// Polls; switches only when a callback asked for it or a woken task outranks the current one. Returns 0.
JSYS_API int JIF_PollTasks(void);
// At most five callbacks can be registered; a sixth ends the process.
JSYS_API void JIF_AddPollCallback(JIF_PollCallback callback, void* data);
JSYS_API void JIF_RemovePollCallback(JIF_PollCallback callback, void* data);

// Task-local storage: 32 keys, taken and given back from any thread; each task holding its own value (0 at
// its creation) for every key, and each thread that does not host the tasks its own.
JSYS_API int JIF_AllocateTLSCoop(void);
JSYS_API void JIF_FreeTLSCoop(int key);
JSYS_API void* JIF_GetTLSCoop(int key);
JSYS_API void* JIF_SetTLSCoop(int key, void* value);

// Cooperative events; ids start at 1, and invalid ids are ignored.
JSYS_API int JIF_CreateEventCoop(int manualReset, int initiallySignalled);
JSYS_API void JIF_SetEventCoop(int eventId);
JSYS_API void JIF_ResetEventCoop(int eventId);
JSYS_API void JIF_WaitEventCoop(int eventId);
// Returns 1 when the event was signalled, 0 on time-out or for an invalid id.
JSYS_API int JIF_WaitEventTimedCoop(int eventId, double seconds);
JSYS_API void JIF_DestroyEventCoop(int eventId);

// Zero-based time: ticks of the process clock since it was built, its frequency, and the same time in seconds.
JSYS_API uint64_t JIF_ZeroBasedTimeUInt64(void);
JSYS_API uint64_t JIF_ZeroBasedTimeFrequency(void);
JSYS_API double JIF_ZeroBasedTime(void);

JSYS_END_DECLS
