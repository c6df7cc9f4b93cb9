// For the test executables whose tests start the editor, which starts once a process: a run of more than one
// test is refused before any runs, with a message saying how to run them, since the second would fail or crash.
#pragma once

#include <errno.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

namespace JkitTesting {

class OneTestPerProcess : public ::testing::Environment {
 public:
  void SetUp() override {
    const int count = ::testing::UnitTest::GetInstance()->test_to_run_count();
    if (count <= 1) return;
    const char* executable = program_invocation_short_name;
    fprintf(stderr,
            "%s: %d tests asked for, but each test of %s runs in a process of its own.\n"
            "Run them all with:  ctest --test-dir <build folder> -L %s\n"
            "or one of them with:  %s --gtest_filter=<suite>.<test>\n",
            executable, count, executable, executable, executable);
    fflush(stderr);
    exit(kRefused);
  }

  static constexpr int kRefused = 2;
};

}  // namespace JkitTesting
