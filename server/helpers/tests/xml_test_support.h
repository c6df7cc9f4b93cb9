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

#include "jkit_testing/log_capture.h"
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

using JkitTesting::LogCapture;
using JkitTesting::RecordingLogger;

inline std::string textOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

}  // namespace XmlTest
