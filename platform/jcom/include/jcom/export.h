// Export rule of jcom: the classes and functions marked JCOM_API are visible outside the library;
// everything else stays hidden.
#pragma once

#define JCOM_API __attribute__((visibility("default")))
