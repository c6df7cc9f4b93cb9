// Export rule of jdraw: classes and functions marked JDRAW_API are visible outside the library; everything
// else stays hidden.
#pragma once

#define JDRAW_API __attribute__((visibility("default")))
