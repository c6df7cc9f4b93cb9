// For the tests of every library: a logger that records its lines, and a capture of the errors and warnings
// logged while it lives, which leaves the loggers and the error state as it found them.
#pragma once

#include <stdarg.h>

#include <string>
#include <vector>

#include "jsys/print.h"
#include "jutils/log.h"
#include "jutils/result.h"

namespace JkitTesting {

class RecordingLogger : public Utils::Logger {
 public:
  void print(Utils::MessageClass, const char* format, va_list args) override {
    char text[4096];
    JIF_vsnprintf(text, sizeof text, format, args);
    lines.push_back(text);
  }

  std::vector<std::string> lines;
};

class LogCapture {
 public:
  LogCapture() {
    previousError_ = Utils::Log::theLog()->logger(Utils::MessageClass::Error);
    previousWarning_ = Utils::Log::theLog()->logger(Utils::MessageClass::Warning);
    Utils::Log::theLog()->setLogger(Utils::MessageClass::Error, errors);
    Utils::Log::theLog()->setLogger(Utils::MessageClass::Warning, warnings);
    Utils::clearError();
  }
  ~LogCapture() {
    Utils::Log::theLog()->setLogger(Utils::MessageClass::Error, previousError_);
    Utils::Log::theLog()->setLogger(Utils::MessageClass::Warning, previousWarning_);
    Utils::clearError();
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  static bool mentions(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& line : lines) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }
  bool errorMentions(const std::string& text) const { return mentions(errors->lines, text); }
  bool warningMentions(const std::string& text) const { return mentions(warnings->lines, text); }
  void clear() {
    errors->lines.clear();
    warnings->lines.clear();
  }

  Utils::Ref<RecordingLogger> errors = new RecordingLogger;
  Utils::Ref<RecordingLogger> warnings = new RecordingLogger;

 private:
  Utils::Ref<Utils::Logger> previousError_;
  Utils::Ref<Utils::Logger> previousWarning_;
};

}  // namespace JkitTesting
