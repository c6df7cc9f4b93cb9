// Export rule of jkflow: the classes and functions marked JKFLOW_API are visible outside the library;
// everything else stays hidden.
#pragma once

#define JKFLOW_API __attribute__((visibility("default")))
