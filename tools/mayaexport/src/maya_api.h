// The build of the exporter that the compile definition MAYA_API (250 to 650, the master's 650) names: for
// the entry points of each program and plug-in module, the one source of every build.
#pragma once

#include "maya_build.h"

#ifndef MAYA_API
#define MAYA_API 650
#endif

#define MAYA_API_TEXT_OF(version) #version
#define MAYA_API_TEXT(version) MAYA_API_TEXT_OF(version)

inline constexpr MayaBuild kThisMayaBuild{MAYA_API_TEXT(MAYA_API), MAYA_API >= 650 ? 4 : 3, MAYA_API <= 300};
