// Hooks for tests of the atomic operations: they choose the implementation for a given processor count in
// place of the machine's, and tell which implementation the operation table holds.
#pragma once

#include "jkwheels/export.h"

// Puts the operation table back to its first-use state; the next call of an operation chooses for
// `processorCount` processors, or asks the system again when it is negative.
JKWHEELS_API void atomic_chooseForProcessors(int processorCount);
// Whether the table has been filled, and whether it holds the bus-locked forms.
JKWHEELS_API bool atomic_tableFilled();
JKWHEELS_API bool atomic_tableLocked();
