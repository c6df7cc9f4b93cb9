// The exporter's messages: every one goes to the process-wide log in the category "exporter", errors at level
// -3, warnings at -2 and information at -1, with the source file and line of the call; and the logger that
// hands a run's errors and warnings both to its log file and to the standard error stream.
#pragma once

#include <stdarg.h>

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

// Hands each line to the log file's logger and then to the terminal's.
class TwoWayLogger : public Utils::Logger {
 public:
  TwoWayLogger(const Utils::Ref<Utils::Logger>& file, const Utils::Ref<Utils::Logger>& terminal)
      : file_(file), terminal_(terminal) {}
  void print(Utils::MessageClass messageClass, const char* format, va_list args) override;

 private:
  Utils::Ref<Utils::Logger> file_, terminal_;
};
