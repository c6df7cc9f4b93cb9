// Export rule of jimage: classes and functions marked JIMAGE_API are visible outside the library;
// everything else stays hidden.
#pragma once

#define JIMAGE_API __attribute__((visibility("default")))
