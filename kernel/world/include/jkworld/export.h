// Export rule of JKworld: the classes and functions marked JKWORLD_API are visible outside the library;
// everything else stays hidden.
#pragma once

#define JKWORLD_API __attribute__((visibility("default")))
