// How file reads meet the cooperative scheduler: a task that cannot go on before a read ends yields for it and
// is passed over until one has ended, and when no task can go on the scheduler blocks until a read finishes.
#pragma once

#include "jsys/coop.h"

namespace jsys {

// Yields as JIF_YieldCoop does; the scheduler then passes the task over until a read has ended.
void yieldForRead();
// Tells the scheduler that a read has ended (finished, failed or cancelled).
void noteReadEnded();
// Registers a poll callback whose only work is delivering finished reads.
void addReadPollCallback(JIF_PollCallback callback, void* data);

}  // namespace jsys
