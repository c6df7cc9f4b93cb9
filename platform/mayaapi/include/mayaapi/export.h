// Export rule of mayaapi: the classes and functions marked MAYAAPI_API are visible outside the library;
// everything else stays hidden.
#pragma once

#define MAYAAPI_API __attribute__((visibility("default")))
