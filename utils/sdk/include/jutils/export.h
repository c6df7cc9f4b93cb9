// Export rule of jutils: the classes and functions marked JUTILS_API are visible outside the library;
// everything else stays hidden.
#pragma once

#define JUTILS_API __attribute__((visibility("default")))
