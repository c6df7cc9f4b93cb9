// Export rule of JKkernelout: the classes and functions marked JKKERNELOUT_API are visible outside the
// library; everything else stays hidden.
#pragma once

#define JKKERNELOUT_API __attribute__((visibility("default")))
