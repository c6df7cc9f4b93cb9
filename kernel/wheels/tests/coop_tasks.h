// Cooperative tasks for the lock tests: a fixture that hosts the scheduler on the test thread and starts
// tasks that run a function.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "jsys/coop.h"

namespace JKwheelsTest {

class CoopTest : public ::testing::Test {
 protected:
  void SetUp() override { JIF_HostTasksCoop(nullptr); }

  static int run(void* body) {
    (*static_cast<std::function<void()>*>(body))();
    return 0;
  }
  // The body must outlive the task.
  static int spawn(std::function<void()>& body) {
    int id = -1;
    EXPECT_EQ(JIF_CreateTaskCoop(&run, &body, &id), 0);
    return id;
  }
  // Runs the other tasks until this one has ended; a task that has ended already needs nothing more.
  static void finish(int task) { static_cast<void>(JIF_WaitTaskCoop(task)); }
};

}  // namespace JKwheelsTest
