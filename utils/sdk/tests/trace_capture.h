// Captures the debug lines of the log for the life of the object: category "utils" enabled at the level given,
// the log-wide verbosity set, and every debug line kept in order. The previous settings come back at the end.
#pragma once

#include <stdarg.h>

#include <string>
#include <vector>

#include "jsys/print.h"
#include "jutils/log.h"

namespace UtilsTest {

class CaptureLogger : public Utils::Logger {
 public:
  void print(Utils::MessageClass, const char* format, va_list args) override {
    char line[1024];
    JIF_vsnprintf(line, sizeof line, format, args);
    lines.push_back(line);
  }

  std::vector<std::string> lines;
};

class TraceCapture {
 public:
  explicit TraceCapture(int level, unsigned int verbosity = 0)
      : log_(Utils::Log::theLog()),
        category_(log_->getCategory("utils")),
        savedLogger_(log_->logger(Utils::MessageClass::Debug)),
        savedLevel_(log_->level(category_)),
        savedEnabled_(log_->enabled(category_)),
        savedVerbosity_(log_->verbosity()),
        logger_(new CaptureLogger) {
    log_->setLogger(Utils::MessageClass::Debug, logger_);
    log_->setLevel(category_, level);
    log_->setEnabled(category_, true);
    log_->setVerbosity(verbosity);
  }

  ~TraceCapture() {
    log_->setVerbosity(savedVerbosity_);
    log_->setEnabled(category_, savedEnabled_);
    log_->setLevel(category_, savedLevel_);
    log_->setLogger(Utils::MessageClass::Debug, savedLogger_);
  }

  TraceCapture(const TraceCapture&) = delete;
  TraceCapture& operator=(const TraceCapture&) = delete;

  const std::vector<std::string>& lines() const { return logger_->lines; }
  void clear() { logger_->lines.clear(); }

 private:
  Utils::Log* log_;
  int category_;
  Utils::Ref<Utils::Logger> savedLogger_;
  int savedLevel_;
  bool savedEnabled_;
  unsigned int savedVerbosity_;
  Utils::Ref<CaptureLogger> logger_;
};

}  // namespace UtilsTest
