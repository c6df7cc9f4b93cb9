// Export rule of jserverhelpers: the classes and functions marked JSERVERHELPERS_API are visible outside the
// library; everything else stays hidden.
#pragma once

#define JSERVERHELPERS_API __attribute__((visibility("default")))
