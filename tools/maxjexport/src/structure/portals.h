// The two zones that a portal node's name joins: "PORTAL_", zone A, "_", zone B.
#pragma once

#include "jutils/string.h"

// Zone A runs from position 7 to the first "_" at or after it, zone B is the rest; both stay empty, after
// the error, when there is no such "_".
void splitPortalName(const Utils::String& name, Utils::String& zoneA, Utils::String& zoneB);
