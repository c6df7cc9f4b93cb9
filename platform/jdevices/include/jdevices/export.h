// Export rule of jdevices: classes and functions marked JDEVICES_API are visible outside the library;
// everything else stays hidden.
#pragma once

#define JDEVICES_API __attribute__((visibility("default")))
