// Helpers of the store tests: a logger that records the lines of one message class, streams made from raw
// bytes and the bytes of a stream.
#pragma once

#include <gtest/gtest.h>
#include <stdarg.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "jkit_testing/config_environment.h"
#include "jkstore/dstream.h"
#include "jsys/print.h"
#include "jutils/log.h"
#include "jutils/result.h"

namespace StoreTest {

class RecordingLogger : public Utils::Logger {
 public:
  void print(Utils::MessageClass, const char* format, va_list args) override {
    char text[2048];
    JIF_vsnprintf(text, sizeof text, format, args);
    lines.push_back(text);
  }

  std::vector<std::string> lines;
};

// Records errors and warnings for the life of the fixture, and leaves the error state as it found it.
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

  Utils::Ref<RecordingLogger> errors = new RecordingLogger;
  Utils::Ref<RecordingLogger> warnings = new RecordingLogger;

 private:
  Utils::Ref<Utils::Logger> previousError_;
  Utils::Ref<Utils::Logger> previousWarning_;
};

using JkitTesting::ConfigEnvironment;

inline DStream streamOf(const std::string& bytes) {
  DStream stream;
  for (char c : bytes) stream.putChar(c);
  return stream;
}

inline std::string bytesOf(const DStream& stream) { return std::string(stream.data(), stream.size()); }

}  // namespace StoreTest
