// The label of a stored object's concept: its kernel class, "$" and its name. The knowledge base files a "$"
// inside the name as "_", so the label follows the same rule, or objects so named would never be found.
#pragma once

#include "jutils/string.h"

namespace JServerHelpers {

Utils::String objectConceptLabel(const char* kernelClass, const char* objectName);

}  // namespace JServerHelpers
