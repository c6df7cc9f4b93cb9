// Export rule of jmaths: classes and functions marked JMATHS_API are visible outside the library;
// everything else stays hidden.
#pragma once

#define JMATHS_API __attribute__((visibility("default")))
