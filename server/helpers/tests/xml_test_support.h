// Helpers of the XML tests: a folder of the test's own, the errors and warnings logged while a test runs, and
// the text of a file.
#pragma once

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "jkit_testing/log_capture.h"
#include "jkit_testing/temporary_folder.h"
#include "jsys/print.h"
#include "jutils/log.h"
#include "jutils/result.h"

namespace XmlTest {

using TempFolder = JkitTesting::TemporaryFolder;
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
