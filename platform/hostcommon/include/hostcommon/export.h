// Export rule of hostcommon: the classes and functions marked HOSTCOMMON_API are visible outside the library;
// everything else stays hidden.
#pragma once

#define HOSTCOMMON_API __attribute__((visibility("default")))
