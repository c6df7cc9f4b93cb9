// Export rule of hostscene: classes and functions marked HOSTSCENE_API are visible outside the library;
// everything else stays hidden.
#pragma once

#define HOSTSCENE_API __attribute__((visibility("default")))
