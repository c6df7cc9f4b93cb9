// The kernel libraries name the kit's string type and its memory total in the global namespace: `String` is
// Utils::String itself, not a type of its own.
#pragma once

#include "jutils/string.h"

using Utils::JfTotalStringMemory;
using Utils::String;
