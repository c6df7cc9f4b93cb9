// Export rule of JKkb: the classes and functions marked JKKB_API are visible outside the library; everything
// else stays hidden.
#pragma once

#define JKKB_API __attribute__((visibility("default")))
