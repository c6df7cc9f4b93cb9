// Helpers of the run-time tests: database files in a temporary folder of the test's own, the captured log,
// and the bytes of a file.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "jserver/database.h"
#include "jsys/config.h"
#include "store_files_support.h"
#include "store_test_support.h"

namespace JServerTest {

inline std::vector<char> bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class DatabaseFixture : public ::testing::Test {
 protected:
  std::string file(const std::string& name) const { return folder_.file(name); }
  J::Database open(const std::string& name, unsigned int access) {
    return J::Database::open(file(name).c_str(), access);
  }

  StoreTest::TempFolder folder_;
  StoreTest::LogCapture log_;
};

// For tests that open no device: the driver libraries stay unloaded, so that making an audio effect or a
// sound finds no sound driver and opens no output (which would log an error on a machine without sound). The
// setting is the test run's own (its configuration file); a child process, which has a file of its own, calls
// `withoutDriverLibraries` itself.
inline void withoutDriverLibraries(bool without) { JIF_PutConfigNumber("JDevices.LoadDriverLibraries", without ? 0 : 1); }

class DriverlessDatabaseFixture : public DatabaseFixture {
 protected:
  void SetUp() override { withoutDriverLibraries(true); }
  void TearDown() override { withoutDriverLibraries(false); }
};

}  // namespace JServerTest
