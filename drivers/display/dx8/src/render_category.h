// The log category "render", looked up once when the driver library loads.
#pragma once

#include "jutils/log.h"

namespace Draw {

int renderCategory();

}  // namespace Draw
