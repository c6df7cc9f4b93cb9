// Export rule of JKstore: the classes and functions marked JKSTORE_API are visible outside the library;
// everything else stays hidden.
#pragma once

#define JKSTORE_API __attribute__((visibility("default")))
