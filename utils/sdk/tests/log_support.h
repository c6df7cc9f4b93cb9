// Helpers of the log and result tests: a logger that records its lines, a configuration store of the test's
// own in a fresh folder, and a capture of the standard error stream.
#pragma once

#include <fcntl.h>
#include <ftw.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "jsys/print.h"
#include "jutils/log.h"

namespace UtilsTest {

class RecordingLogger : public Utils::Logger {
 public:
  void print(Utils::MessageClass messageClass, const char* format, va_list args) override {
    char text[2048];
    JIF_vsnprintf(text, sizeof text, format, args);
    lines.push_back(text);
    classes.push_back(messageClass);
  }

  std::vector<std::string> lines;
  std::vector<Utils::MessageClass> classes;
};

// A fresh folder, removed with everything in it at the end.
class TempDir {
 public:
  TempDir() {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/jutils-test-XXXXXX";
    path_ = mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~TempDir() {
    if (!path_.empty()) nftw(path_.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  static int removeEntry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }
  std::string path_;
};

// Points the configuration store at an empty file of its own for its life.
class ConfigScope {
 public:
  ConfigScope() {
    const char* previous = getenv("JIF_CONFIG_FILE");
    hadPrevious_ = previous != nullptr;
    if (previous) previous_ = previous;
    setenv("JIF_CONFIG_FILE", dir_.file("config").c_str(), 1);
  }
  ~ConfigScope() {
    if (hadPrevious_) {
      setenv("JIF_CONFIG_FILE", previous_.c_str(), 1);
    } else {
      unsetenv("JIF_CONFIG_FILE");
    }
  }
  ConfigScope(const ConfigScope&) = delete;
  ConfigScope& operator=(const ConfigScope&) = delete;

  std::string file(const std::string& name) const { return dir_.file(name); }

 private:
  TempDir dir_;
  bool hadPrevious_;
  std::string previous_;
};

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void writeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// Sends the standard error stream to a file until text() is called.
class StderrCapture {
 public:
  StderrCapture() : path_(dir_.file("stderr")) {
    fflush(stderr);
    saved_ = dup(2);
    const int file = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(file, 2);
    close(file);
  }
  ~StderrCapture() { restore(); }
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;

  std::string text() {
    restore();
    return readFile(path_);
  }

 private:
  void restore() {
    if (saved_ < 0) return;
    fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
    saved_ = -1;
  }

  TempDir dir_;
  std::string path_;
  int saved_;
};

}  // namespace UtilsTest
