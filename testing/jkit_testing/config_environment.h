// For the tests of every library: points the configuration store at an empty file in a folder of the test
// run's own before the log first reads its settings, and removes the folder with everything in it at the end.
#pragma once

#include <ftw.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

namespace JkitTesting {

class ConfigEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/jkit-test-XXXXXX";
    if (!mkdtemp(pattern.data())) return;
    dir_ = pattern;
    setenv("JIF_CONFIG_FILE", (dir_ + "/config").c_str(), 1);
  }
  void TearDown() override {
    if (!dir_.empty()) nftw(dir_.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
  }

 private:
  static int removeEntry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

  std::string dir_;
};

}  // namespace JkitTesting
