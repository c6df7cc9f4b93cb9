// Export rule of JKfs: the classes and functions marked JKFS_API are visible outside the library; everything
// else stays hidden.
#pragma once

#define JKFS_API __attribute__((visibility("default")))
