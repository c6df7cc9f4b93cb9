// Export rule of JKwheels: the classes and functions marked JKWHEELS_API are visible outside the library;
// everything else stays hidden.
#pragma once

#define JKWHEELS_API __attribute__((visibility("default")))
