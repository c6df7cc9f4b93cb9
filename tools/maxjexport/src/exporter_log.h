// The exporter's messages: every one goes to the process-wide log in the category "exporter", errors at level
// -3, warnings at -2 and information at -1, with the source file and line of the call.
#pragma once

#include "jutils/log.h"

// The category "exporter", fetched once when the library loads.
int exporterCategory();

#define EXPORTER_ERROR(...)                                                                   \
  Utils::LineLogLevel(nullptr, __LINE__, __FILE__, Utils::MessageClass::Error, -3)             \
      .print(exporterCategory(), __VA_ARGS__)
#define EXPORTER_WARNING(...)                                                                 \
  Utils::LineLogLevel(nullptr, __LINE__, __FILE__, Utils::MessageClass::Warning, -2)           \
      .print(exporterCategory(), __VA_ARGS__)
#define EXPORTER_INFO(...)                                                                    \
  Utils::LineLogLevel(nullptr, __LINE__, __FILE__, Utils::MessageClass::Info, -1)              \
      .print(exporterCategory(), __VA_ARGS__)
