// "optimize clumps" has the run time lay the attached volumes out for loading by clumps; every other form of
// "optimize" only says that it is no longer used.
#pragma once

#include "jds/command.h"

void optimizeCommand(const JDSCommand& command);
