// Export rule of jkservices: the classes and functions marked JKSERVICES_API are visible outside the library;
// everything else stays hidden.
#pragma once

#define JKSERVICES_API __attribute__((visibility("default")))
