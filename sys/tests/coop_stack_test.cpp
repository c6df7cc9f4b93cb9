// The stacks of cooperative tasks: deep enough for deep recursion, and ended by their guard page when a task
// runs away.
#include <gtest/gtest.h>
#include <signal.h>

#include <functional>

#include "jsys/coop.h"

namespace {

int runBody(void* body) {
  (*static_cast<std::function<void()>*>(body))();
  return 0;
}

// Recurses until its frame lies `bytes` below `top`, and returns how far below `top` the deepest frame lies.
// Every frame touches its caller's, so that all of them stay on the stack.
__attribute__((noinline)) size_t recurseBelow(const char* top, size_t bytes, volatile char* caller) {
  volatile char frame[1024];
  frame[0] = caller[0];
  const size_t depth = static_cast<size_t>(top - static_cast<const char*>(__builtin_frame_address(0)));
  return depth >= bytes ? depth : recurseBelow(top, bytes, frame);
}

// Runs a task that recurses `bytes` deep into its stack, and gives the depth its deepest frame reached.
size_t taskRecursing(size_t bytes) {
  size_t reached = 0;
  std::function<void()> body = [&] {
    volatile char start = 0;
    reached = recurseBelow(static_cast<const char*>(__builtin_frame_address(0)), bytes, &start);
  };
  int id = -1;
  EXPECT_EQ(JIF_CreateTaskCoop(&runBody, &body, &id), 0);
  EXPECT_EQ(JIF_WaitTaskCoop(id), 0);
  return reached;
}

TEST(CoopStack, ATaskRecursesHalfAMebibyteDeep) {
  constexpr size_t kDepth = 512 * 1024;
  JIF_HostTasksCoop(nullptr);
  EXPECT_GE(taskRecursing(kDepth), kDepth);
  EXPECT_GE(taskRecursing(kDepth), kDepth) << "a second task gets as deep a stack";
}

TEST(CoopStack, TheGuardPageEndsARunawayTask) {
  JIF_HostTasksCoop(nullptr);
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  // The sanitizer catches the fault itself and reports it before the process ends.
  EXPECT_DEATH(taskRecursing(SIZE_MAX), "Sanitizer: stack-overflow");
#else
  EXPECT_EXIT(taskRecursing(SIZE_MAX), testing::KilledBySignal(SIGSEGV), "");
#endif
}

}  // namespace
