// Export rule of maxsdk: the classes and functions marked MAXSDK_API are visible outside the library;
// everything else stays hidden.
#pragma once

#define MAXSDK_API __attribute__((visibility("default")))
