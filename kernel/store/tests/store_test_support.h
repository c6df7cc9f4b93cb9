// Helpers of the store tests: the log capture and configuration of every library's tests, streams made from
// raw bytes and the bytes of a stream.
#pragma once

#include <gtest/gtest.h>
#include <stdarg.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "jkit_testing/config_environment.h"
#include "jkit_testing/log_capture.h"
#include "jkstore/dstream.h"
#include "jsys/print.h"
#include "jutils/log.h"
#include "jutils/result.h"

namespace StoreTest {

using JkitTesting::ConfigEnvironment;
using JkitTesting::LogCapture;
using JkitTesting::RecordingLogger;

inline DStream streamOf(const std::string& bytes) {
  DStream stream;
  for (char c : bytes) stream.putChar(c);
  return stream;
}

inline std::string bytesOf(const DStream& stream) { return std::string(stream.data(), stream.size()); }

}  // namespace StoreTest
