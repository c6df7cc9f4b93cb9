// Export rule of jserver: the classes and functions marked JSERVER_API are visible outside the library;
// everything else stays hidden.
#pragma once

#define JSERVER_API __attribute__((visibility("default")))
