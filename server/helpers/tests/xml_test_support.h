// Helpers of the XML tests: a folder of the test's own, the errors and warnings logged while a test runs, and
// the text of a file.
#pragma once

#include <ftw.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "jsys/print.h"
#include "jutils/log.h"
#include "jutils/result.h"

namespace XmlTest {

class TempFolder {
 public:
  TempFolder() {
    const char* base = getenv("TMPDIR");
    path_ = std::string(base && *base ? base : "/tmp") + "/jserverhelpers-xml-XXXXXX";
    if (!mkdtemp(path_.data())) path_.clear();
  }
  ~TempFolder() {
    if (!path_.empty()) nftw(path_.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  std::string file(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

 private:
  static int removeEntry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

  std::string path_;
};

class RecordingLogger : public Utils::Logger {
 public:
  void print(Utils::MessageClass, const char* format, va_list args) override {
    char text[4096];
    JIF_vsnprintf(text, sizeof text, format, args);
    lines.push_back(text);
  }

  std::vector<std::string> lines;
};

// Records errors and warnings for its life, and leaves the loggers and the error state as it found them.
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

inline std::string textOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

}  // namespace XmlTest
