// The process allocator behind the global allocation operators: colours per cooperative task, other threads,
// blocks it did not hand out, and requests the arena cannot serve.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <new>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "jsys/coop.h"
#include "jsys/task.h"
#include "jutils/allocator.h"
#include "jutils/memory_allocator.h"

namespace {

using Utils::Allocator;
using Utils::MemoryColor;

Allocator* process() { return Allocator::theAllocator(); }

// Kept in a volatile pointer so that the compiler does not pair it with the delete under test.
void* (*volatile systemMalloc)(std::size_t) = malloc;

// Events, so that each task ends only when the test waits for it.
struct TaskColours {
  int firstSet = 0;
  int secondDone = 0;
  int firstDone = 0;
  int releaseFirst = 0;
  int releaseSecond = 0;
  int seenBySecond = -1;
  int insideSecond = -1;
  int firstAfterSecond = -1;
  int colourOfFirstsBlock = -1;
};

int firstTask(void* argument) {
  TaskColours& colours = *static_cast<TaskColours*>(argument);
  MemoryColor color(7);
  JIF_SetEventCoop(colours.firstSet);
  JIF_WaitEventCoop(colours.secondDone);
  colours.firstAfterSecond = process()->defaultColor();
  int* const block = new int[10];
  colours.colourOfFirstsBlock = process()->color(block);
  delete[] block;
  JIF_SetEventCoop(colours.firstDone);
  JIF_WaitEventCoop(colours.releaseFirst);
  return 0;
}

int secondTask(void* argument) {
  TaskColours& colours = *static_cast<TaskColours*>(argument);
  JIF_WaitEventCoop(colours.firstSet);
  colours.seenBySecond = process()->defaultColor();
  {
    MemoryColor color(9);
    colours.insideSecond = process()->defaultColor();
  }
  JIF_SetEventCoop(colours.secondDone);
  JIF_WaitEventCoop(colours.releaseSecond);
  return 0;
}

TEST(ProcessAllocator, MemoryColorBelongsToTheCurrentTask) {
  const int colourBefore = process()->defaultColor();
  {
    MemoryColor outer(5);
    EXPECT_EQ(outer.lastColor(), colourBefore);
    TaskColours colours;
    int* const events[] = {&colours.firstSet, &colours.secondDone, &colours.firstDone, &colours.releaseFirst,
                           &colours.releaseSecond};
    for (int* event : events) *event = JIF_CreateEventCoop(1, 0);
    int first = 0;
    int second = 0;
    ASSERT_EQ(JIF_CreateTaskCoop(firstTask, &colours, &first), 0);
    ASSERT_EQ(JIF_CreateTaskCoop(secondTask, &colours, &second), 0);
    JIF_WaitEventCoop(colours.firstDone);
    JIF_SetEventCoop(colours.releaseSecond);
    EXPECT_EQ(JIF_WaitTaskCoop(second), 0);
    JIF_SetEventCoop(colours.releaseFirst);
    EXPECT_EQ(JIF_WaitTaskCoop(first), 0);
    for (int* event : events) JIF_DestroyEventCoop(*event);

    EXPECT_EQ(colours.seenBySecond, 0);
    EXPECT_EQ(colours.insideSecond, 9);
    EXPECT_EQ(colours.firstAfterSecond, 7);
    EXPECT_EQ(colours.colourOfFirstsBlock, 7);
    EXPECT_EQ(process()->defaultColor(), 5);
    {
      MemoryColor inner(6);
      EXPECT_EQ(inner.lastColor(), 5);
      EXPECT_EQ(process()->defaultColor(), 6);
      inner.reset();
      EXPECT_EQ(process()->defaultColor(), 5);
    }
    EXPECT_EQ(process()->defaultColor(), 5);
  }
  EXPECT_EQ(process()->defaultColor(), colourBefore);
}

TEST(ProcessAllocator, PlainNewIsAccountedToTheScopeColour) {
  constexpr int kColour = 37;
  const std::size_t before = process()->allocatedColorMemory(kColour);
  char* text;
  std::vector<int>* numbers;
  std::string* words;
  {
    MemoryColor color(kColour);
    text = new char[1000];
    numbers = new std::vector<int>(500);
    words = new std::string(300, 'w');
  }
  EXPECT_GE(process()->allocatedColorMemory(kColour), before + 1000 + 2000 + 300);
  EXPECT_EQ(process()->color(text), kColour);
  EXPECT_EQ(process()->color(numbers->data()), kColour);
  EXPECT_EQ(process()->color(words->data()), kColour);
  EXPECT_GE(process()->size(text), 1000u);
  delete[] text;
  delete numbers;
  delete words;
  EXPECT_EQ(process()->allocatedColorMemory(kColour), before);
}

TEST(ProcessAllocator, ColoursWrapModulo64) {
  MemoryColor color(69);
  int* const block = new int[50];
  EXPECT_EQ(process()->color(block), 5);
  EXPECT_EQ(process()->allocatedColorMemory(69), process()->allocatedColorMemory(5));
  EXPECT_GE(process()->allocatedColorMemory(5), 200u);
  delete[] block;
}

TEST(ProcessAllocator, OverAlignedNewIsAccountedToo) {
  struct alignas(64) Wide {
    char bytes[64];
  };
  struct alignas(512) Wider {
    char bytes[8];
  };
  constexpr int kColour = 29;
  const std::size_t before = process()->allocatedColorMemory(kColour);
  MemoryColor color(kColour);
  Wide* const wide = new Wide;
  Wider* const wider = new Wider[3];
  EXPECT_EQ(reinterpret_cast<uintptr_t>(wide) % 64, 0u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(wider) % 512, 0u);
  EXPECT_EQ(process()->color(wide), kColour);
  EXPECT_EQ(process()->color(wider), kColour);
  delete wide;
  delete[] wider;
  EXPECT_EQ(process()->allocatedColorMemory(kColour), before);
}

TEST(ProcessAllocator, BlocksFromTheSystemHeapGoBackToIt) {
  const std::size_t before = process()->allocatedMemory();
  void* const single = systemMalloc(100);
  void* const array = systemMalloc(3000);
  void* const viaFree = systemMalloc(10);
  EXPECT_EQ(process()->size(single), 0u);
  EXPECT_FALSE(process()->valid(single));
  EXPECT_EQ(process()->color(single), 0);
  EXPECT_FALSE(process()->valid(nullptr));
  EXPECT_EQ(process()->size(nullptr), 0u);
  ::operator delete(single);
  ::operator delete[](array);
  process()->free(viaFree);
  EXPECT_EQ(process()->allocatedMemory(), before);
}

TEST(ProcessAllocator, RequestsAboveTheLargestBlockUseTheSystemHeap) {
  constexpr int kColour = 23;
  const std::size_t big = Utils::MemoryAllocator::kMaxRequest + 1;
  const std::size_t before = process()->allocatedColorMemory(kColour);
  MemoryColor color(kColour);
  char* const viaNew = new char[big];
  viaNew[0] = 1;
  viaNew[big - 1] = 2;
  EXPECT_EQ(process()->size(viaNew), big);
  EXPECT_EQ(process()->color(viaNew), kColour);
  EXPECT_TRUE(process()->valid(viaNew));
  EXPECT_EQ(process()->allocatedColorMemory(kColour), before + big);
  void* const viaAlloc = process()->alloc(2 * big);
  ASSERT_NE(viaAlloc, nullptr);
  EXPECT_EQ(process()->allocatedColorMemory(kColour), before + 3 * big);
  EXPECT_EQ(process()->setColor(viaAlloc, 24), 0x80000003u);
  delete[] viaNew;
  process()->free(viaAlloc);
  EXPECT_EQ(process()->allocatedColorMemory(kColour), before);
}

TEST(ProcessAllocator, SetColorMovesTheAccounting) {
  const std::size_t before = process()->allocatedColorMemory(44);
  void* const block = process()->alloc(100, 0);
  ASSERT_EQ(process()->setColor(block, 44), 0u);
  EXPECT_EQ(process()->color(block), 44);
  EXPECT_GE(process()->allocatedColorMemory(44), before + 100);
  process()->free(block);
  EXPECT_EQ(process()->allocatedColorMemory(44), before);
}

TEST(ProcessAllocator, FailedRequestsThrowOrGiveNull) {
#ifdef JKIT_SANITIZE
  GTEST_SKIP() << "the sanitizer runtime ends the process on a request it cannot serve";
#endif
  const std::size_t huge = std::size_t{1} << 62;
  EXPECT_THROW(static_cast<void>(::operator new(huge)), std::bad_alloc);
  EXPECT_THROW(static_cast<void>(::operator new[](huge)), std::bad_alloc);
  EXPECT_THROW(static_cast<void>(::operator new(huge, std::align_val_t{64})), std::bad_alloc);
  EXPECT_EQ(::operator new(huge, std::nothrow), nullptr);
  EXPECT_EQ(::operator new[](huge, std::align_val_t{64}, std::nothrow), nullptr);
  EXPECT_EQ(process()->alloc(huge), nullptr);
}

TEST(ProcessAllocator, OtherThreadsAllocateInColourZero) {
  MemoryColor color(12);
  int seen = -1;
  unsigned int setResult = 0;
  int previous = -1;
  int colourOfBlock = -1;
  std::thread worker([&] {
    seen = process()->defaultColor();
    setResult = process()->setDefaultColor(5, &previous);
    MemoryColor ignored(5);
    int* const block = new int[4];
    colourOfBlock = process()->color(block);
    delete[] block;
  });
  worker.join();
  EXPECT_EQ(seen, 0);
  EXPECT_NE(setResult, 0u);
  EXPECT_EQ(previous, 0);
  EXPECT_EQ(colourOfBlock, 0);
  EXPECT_EQ(process()->defaultColor(), 12);
}

TEST(ProcessAllocator, AForkedChildAllocates) {
  std::vector<int> numbers(1000, 1);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::vector<int> more(numbers);
    more.resize(100000, 2);
    _exit(more[99999] == 2 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Allocates and frees blocks of mixed sizes, strings and vectors; frees the blocks handed in and hands out
// blocks of its own.
void churn(unsigned int seed, const std::vector<void*>& toFree, std::vector<void*>* handedOut) {
  std::mt19937 random(seed);
  std::vector<char*> live;
  for (int i = 0; i < 20000; ++i) {
    const std::size_t size = random() % 16 == 0 ? random() % 70000 : random() % 200;
    char* const block = new char[size + 1];
    block[size] = static_cast<char>(i);
    live.push_back(block);
    if (live.size() > 64) {
      const std::size_t victim = random() % live.size();
      delete[] live[victim];
      live[victim] = live.back();
      live.pop_back();
    }
    if (i % 100 == 0) {
      std::string text(random() % 300, 't');
      text += std::to_string(i);
      std::vector<int> numbers(random() % 100, i);
      numbers.push_back(i);
    }
    if (i % 10 == 0 && static_cast<std::size_t>(i / 10) < toFree.size()) {
      ::operator delete(toFree[static_cast<std::size_t>(i / 10)]);
    }
  }
  for (char* block : live) delete[] block;
  for (int i = 0; i < 500; ++i) handedOut->push_back(::operator new(static_cast<std::size_t>(16 + i)));
}

struct Worker {
  std::function<void()> start;
  std::function<void()> join;
};

struct ChurnJob {
  std::vector<void*> toFree;
  std::vector<void*> handedOut;
  std::mutex mutex;
  std::condition_variable doneChanged;
  bool done = false;

  void run() {
    churn(2, toFree, &handedOut);
    std::lock_guard<std::mutex> lock(mutex);
    done = true;
    doneChanged.notify_all();
  }
  void waitDone() {
    std::unique_lock<std::mutex> lock(mutex);
    doneChanged.wait(lock, [this] { return done; });
  }
};

int runChurnJob(void* job) {
  static_cast<ChurnJob*>(job)->run();
  return 0;
}

TEST(ProcessAllocator, OtherThreadsAllocateAlongsideTheHostThread) {
  constexpr int kColour = 41;
  for (const char* kind : {"std::thread", "JIF_CreateTask"}) {
    ChurnJob job;
    job.toFree.reserve(1000);
    const std::size_t before = process()->allocatedColorMemory(kColour);
    std::thread thread;
    JIF_TaskId task = 0;
    {
      MemoryColor color(kColour);
      for (int i = 0; i < 1000; ++i) job.toFree.push_back(::operator new(static_cast<std::size_t>(i % 300)));
      if (std::string(kind) == "std::thread") {
        thread = std::thread([&job] { job.run(); });
      } else {
        ASSERT_EQ(JIF_CreateTask(runChurnJob, &job, &task, -1, 0), 0);
      }
      std::vector<void*> hostHandedOut;
      churn(1, {}, &hostHandedOut);
      for (void* block : hostHandedOut) ::operator delete(block);
      job.waitDone();
      if (thread.joinable()) {
        thread.join();
      } else {
        EXPECT_NE(JIF_WaitTask(task), 0);
      }
    }
    for (void* block : job.handedOut) {
      EXPECT_EQ(process()->color(block), 0) << kind;
      ::operator delete(block);
    }
    EXPECT_EQ(process()->allocatedColorMemory(kColour), before) << kind;
    static_cast<Utils::MemoryAllocator*>(process())->checkArena();
  }
}

}  // namespace
