// Execution contexts of the cooperative tasks: the host thread's own context and new ones with a stack of their
// own, and the switch between them. Everything here runs on the host thread.
#pragma once

#include <stddef.h>

struct CoopContext;

// The start routine of a new context; it must leave with leaveCoopContext and never return.
typedef void (*CoopContextStart)(void* argument);

// The context of the calling thread itself. Null when out of memory.
CoopContext* adoptCoopContext();
// A new context that runs start(argument) on a stack of its own, with a guard page below it, when first switched
// to. The stack's pages take memory only once it reaches them. Null when the stack or the context could not be
// made.
CoopContext* createCoopContext(size_t stackSize, CoopContextStart start, void* argument);
// Saves the running context into from and resumes to; returns when something switches back to from.
void switchCoopContext(CoopContext* from, CoopContext* to);
// Leaves from for good and resumes to; from may then be destroyed by any other context.
[[noreturn]] void leaveCoopContext(CoopContext* from, CoopContext* to);
// Frees a context that is not running, with its stack.
void destroyCoopContext(CoopContext* context);
