// The process allocator behind the global allocation operators: colours per cooperative task, other threads,
// blocks it did not hand out, and requests the arena cannot serve; and allocators of the tests' own over the
// arena, whose thread caches are tested so in every build (the process's allocator takes the system heap in
// the sanitizer's).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <new>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "jsys/coop.h"
#include "jsys/task.h"
#include "jutils/allocator.h"
#include "allocator_support.h"
#include "jutils/memory_allocator.h"
#include "jutils/process_allocator.h"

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
  // In this and the next three fields -1 means that no task has written a result yet; the colours
  // expected by the test are 0 or more.
  int seenBySecond = -1;
  int insideSecond = -1;
  int firstAfterSecond = -1;
  int colourOfFirstsBlock = -1;
};

// Holds colour 7 while the other task runs and then checks that it still applies, both as the
// default and to a block from plain new.
int firstTask(void* argument) {
  TaskColours& colours = *static_cast<TaskColours*>(argument);
  MemoryColor color(7);
  JIF_SetEventCoop(colours.firstSet);
  // The scope stays open across this switch. If the tasks shared one default colour, the second
  // would find 7 here instead of 0.
  JIF_WaitEventCoop(colours.secondDone);
  colours.firstAfterSecond = process()->defaultColor();
  int* const block = new int[10];
  colours.colourOfFirstsBlock = process()->color(block);
  delete[] block;
  JIF_SetEventCoop(colours.firstDone);
  JIF_WaitEventCoop(colours.releaseFirst);
  return 0;
}

// Waits until the first task has set its colour, records the default it sees itself, and then
// opens and closes a scope of its own before it lets the first go on.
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
    // Both tasks write here through a raw pointer, so it must stay in scope until both have been
    // waited for.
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

    // A new task starts in colour 0 and does not inherit the 5 that was in force where it was
    // created.
    EXPECT_EQ(colours.seenBySecond, 0);
    EXPECT_EQ(colours.insideSecond, 9);
    EXPECT_EQ(colours.firstAfterSecond, 7);
    EXPECT_EQ(colours.colourOfFirstsBlock, 7);
    EXPECT_EQ(process()->defaultColor(), 5);
    {
      MemoryColor inner(6);
      EXPECT_EQ(inner.lastColor(), 5);
      EXPECT_EQ(process()->defaultColor(), 6);
      // An early reset restores 5 at once, and the destructor that follows must leave it at 5.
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
  // The three parts are 1000 chars, 500 ints of 4 bytes and a string of 300. The check is a lower
  // bound because block overhead, the vector and string objects and rounding are counted as well.
  EXPECT_GE(process()->allocatedColorMemory(kColour), before + 1000 + 2000 + 300);
  EXPECT_EQ(process()->color(text), kColour);
  EXPECT_EQ(process()->color(numbers->data()), kColour);
  EXPECT_EQ(process()->color(words->data()), kColour);
  EXPECT_GE(process()->size(text), 1000u);
  // The colour scope has ended, so these deletes bring the total back only if each block is taken
  // off the colour it was allocated in.
  delete[] text;
  delete numbers;
  delete words;
  EXPECT_EQ(process()->allocatedColorMemory(kColour), before);
}

TEST(ProcessAllocator, ColoursWrapModulo64) {
  // 69 modulo 64 is 5, so 69 and 5 name the same counter, both for new blocks and for queries.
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
  // An alignment above the default makes new and delete choose the overloads that take
  // std::align_val_t, a path apart from plain new that needs its own check of the accounting.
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
  // These blocks come straight from malloc and bypass the global operators. Each is then released
  // in a different way, by delete, by delete[] and by free, and all three must notice that the
  // block is foreign.
  void* const single = systemMalloc(100);
  void* const array = systemMalloc(3000);
  void* const viaFree = systemMalloc(10);
  // For a foreign block, size and color answer 0 and valid answers false; the allocated total must
  // not move either, as nothing was ever added for it.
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
  // Touching the first and the last byte shows that the whole length is usable.
  viaNew[0] = 1;
  viaNew[big - 1] = 2;
  // Such a block reports exactly the requested size and is accounted with exactly that, without
  // the rounding and the 8 extra bytes that arena blocks carry.
  EXPECT_EQ(process()->size(viaNew), big);
  EXPECT_EQ(process()->color(viaNew), kColour);
  EXPECT_TRUE(process()->valid(viaNew));
  EXPECT_EQ(process()->allocatedColorMemory(kColour), before + big);
  void* const viaAlloc = process()->alloc(2 * big);
  ASSERT_NE(viaAlloc, nullptr);
  // One block of big and one of 2 * big are alive, which makes 3 * big above the start.
  EXPECT_EQ(process()->allocatedColorMemory(kColour), before + 3 * big);
  // The colour of a block from the system heap cannot be changed. The call returns a nonzero code
  // and leaves the block in colour 23, so the frees below still balance that colour.
  EXPECT_EQ(process()->setColor(viaAlloc, 24), 0x80000003u);
  delete[] viaNew;
  process()->free(viaAlloc);
  EXPECT_EQ(process()->allocatedColorMemory(kColour), before);
}

TEST(ProcessAllocator, SetColorMovesTheAccounting) {
  const std::size_t before = process()->allocatedColorMemory(44);
  void* const block = process()->alloc(100, 0);
  // The block is moved out of colour 0 after allocation, so the free below must take its bytes off
  // colour 44 and not off the colour it started in.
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
  // 2^62 bytes are more than a process can map, so neither the arena nor the system heap can serve
  // the request. The throwing forms must then throw, and the nothrow forms and alloc must give
  // null.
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
  // Starts as 0, the value for success, so the check below fails unless the call really returned
  // an error.
  unsigned int setResult = 0;
  int previous = -1;
  int colourOfBlock = -1;
  std::thread worker([&] {
    seen = process()->defaultColor();
    // A thread other than the host's cannot choose a default colour: the call fails but still
    // reports the previous one, 0.
    setResult = process()->setDefaultColor(5, &previous);
    // The scope has no effect on this thread, so the block below is accounted to colour 0 and not
    // 5.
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
  // The worker's attempts must not leak into the host's own default either.
  EXPECT_EQ(process()->defaultColor(), 12);
}

// Runs the body in a forked child and expects it to exit with 0.
void expectChildSucceeds(const std::function<bool()>& body) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // _exit ends the child without running exit handlers or flushing stdio buffers copied from the
  // parent, so the test program's output is not written twice.
  if (child == 0) _exit(body() ? 0 : 1);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A child that crashed was ended by a signal and did not exit, so this fails before the exit
  // code is looked at.
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(ProcessAllocator, AForkedChildAllocates) {
#ifdef JKIT_SANITIZE
  GTEST_SKIP() << "the sanitizer's heap may stay locked in a child forked while other threads allocate";
#endif
  std::vector<int> numbers(1000, 1);
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  for (unsigned int seed = 0; seed < 3; ++seed) {
    threads.emplace_back([seed, &stop] {
      std::mt19937 random(seed);
      std::vector<std::string> texts(64);
      while (!stop.load()) texts[random() % texts.size()].assign(random() % 3000, 'x');
    });
  }
  // Only the forking thread exists in the child. An allocator lock held by one of the other
  // threads at that moment would stay locked there for good, and the child's first allocation
  // would hang.
  expectChildSucceeds([&numbers] {
    std::vector<int> more(numbers);
    more.resize(100000, 2);
    std::vector<std::string> texts(1000, std::string(100, 't'));
    // Reading the last elements checks that the memory was really usable and not just handed out.
    return more[99999] == 2 && texts[999][99] == 't';
  });
  stop = true;
  for (std::thread& thread : threads) thread.join();
}

// This test starts no threads of its own, so it has no need of the skip that the previous one
// takes under the sanitizer.
TEST(ProcessAllocator, AForkedChildWithoutThreadsAllocates) {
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
    // About one block in 16 can be as large as 69999 bytes; the others stay below 200.
    const std::size_t size = random() % 16 == 0 ? random() % 70000 : random() % 200;
    // The extra byte makes block[size] a valid place to write even when size is 0.
    char* const block = new char[size + 1];
    block[size] = static_cast<char>(i);
    live.push_back(block);
    if (live.size() > 64) {
      const std::size_t victim = random() % live.size();
      // Frees a random block and fills its slot with the last one, which keeps the list dense and
      // at most 64 long between steps.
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
    // One handed-in block goes every ten steps, so 20000 steps can free up to 2000 of them. A
    // longer list would not be freed to its end.
    if (i % 10 == 0 && static_cast<std::size_t>(i / 10) < toFree.size()) {
      ::operator delete(toFree[static_cast<std::size_t>(i / 10)]);
    }
  }
  for (char* block : live) delete[] block;
  // These 500 blocks, of 16 to 515 bytes, are left to the caller, who must free them.
  for (int i = 0; i < 500; ++i) handedOut->push_back(::operator new(static_cast<std::size_t>(16 + i)));
}

struct Worker {
  std::function<void()> start;
  std::function<void()> join;
};

// Carries blocks in both directions between the host and one worker: toFree was allocated by the
// host, handedOut by the worker. The host may read handedOut only after waitDone.
struct ChurnJob {
  std::vector<void*> toFree;
  std::vector<void*> handedOut;
  std::mutex mutex;
  std::condition_variable doneChanged;
  bool done = false;

  void run() {
    churn(2, toFree, &handedOut);
    // Taking the lock after churn makes everything written to handedOut visible to whoever sees
    // done set.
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
    // Reserved before the colour scope opens: if the vector grew inside it, its storage would be
    // accounted to colour 41 and still be alive when the total is compared below.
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
      // Lives and dies inside the scope, so what the host's own churn adds to colour 41 is gone
      // before the check.
      std::vector<void*> hostHandedOut;
      churn(1, {}, &hostHandedOut);
      for (void* block : hostHandedOut) ::operator delete(block);
      job.waitDone();
      if (thread.joinable()) {
        thread.join();
      } else {
        // The wait gives a nonzero result for this task, so waitDone above is what tells the host
        // that the job is over.
        EXPECT_NE(JIF_WaitTask(task), 0);
      }
    }
    for (void* block : job.handedOut) {
      // The host was in colour 41 all the while, but blocks allocated by another thread are in
      // colour 0.
      EXPECT_EQ(process()->color(block), 0) << kind;
      ::operator delete(block);
    }
    EXPECT_EQ(process()->allocatedColorMemory(kColour), before) << kind;
    static_cast<Utils::MemoryAllocator*>(process())->checkArena();
  }
}

// An allocator of the test's own over chunks of 2 MiB with gaps between them.
class CachedArenaTest : public ::testing::Test {
 protected:
  static constexpr std::size_t kMiB = std::size_t{1} << 20;
  CachedArenaTest() : source_(64 * kMiB, 2 * kMiB, 64 * 1024), arena_(&source_, false) {}

  // Reads the 4 bytes just before a block. The helpers below take the block's whole length from
  // bits 4 to 25 and its state from the low three bits: 1 is busy, 0 is free in the tree, and bits
  // 0 and 2 together mean that it waits on a list. memcpy avoids reading the bytes through a
  // pointer of the wrong type.
  uint32_t headWord(const void* block) {
    uint32_t word;
    std::memcpy(&word, static_cast<const char*>(block) - 4, sizeof word);
    return word;
  }
  // The largest block that waits on a list: in a thread's cache, or on the arena's lists of 32- and 64-byte
  // blocks once no thread holds a cache.
  std::size_t largestListedBlock() {
    std::size_t largest = 0;
    for (void* block = arena_.firstBlock(); block; block = arena_.nextBlock(block)) {
      const std::size_t bytes = headWord(block) & 0x3fffff0;
      if ((headWord(block) & 5) == 5 && bytes > largest) largest = bytes;
    }
    return largest;
  }
  // How many blocks above 64 bytes wait on a list, where only threads' caches and their depots keep them.
  int cachedBlocksAbove64Bytes() {
    int count = 0;
    for (void* block = arena_.firstBlock(); block; block = arena_.nextBlock(block)) {
      if ((headWord(block) & 5) == 5 && (headWord(block) & 0x3fffff0) > 64) ++count;
    }
    return count;
  }
  // The bytes of the blocks that are not busy: in the free tree or on a list.
  std::size_t notBusyBytes() {
    std::size_t bytes = 0;
    for (void* block = arena_.firstBlock(); block; block = arena_.nextBlock(block)) {
      if ((headWord(block) & 7) != 1) bytes += headWord(block) & 0x3fffff0;
    }
    return bytes;
  }
  // Adds up the counters of all colours and compares them with the totals. The values are read one
  // after another, so the result means something only while no other thread is using the arena.
  void expectColourSums() {
    std::size_t allocated = 0;
    std::size_t free = 0;
    for (int color = 0; color < Utils::MemoryAllocator::kColors; ++color) {
      allocated += arena_.allocatedColorMemory(color);
      free += arena_.freeColorMemory(color);
    }
    EXPECT_EQ(allocated, arena_.allocatedMemory());
    EXPECT_EQ(free, arena_.internalFree());
  }

  // Declared before arena_, so it is destroyed after it and the arena never outlives the source of
  // its memory.
  UtilsTest::RegionSource source_;
  Utils::ProcessAllocator arena_;
};

TEST_F(CachedArenaTest, RequestsGetTheArenasBlockSizesUpTo256BytesThenTheirClassesUpTo16KiB) {
  struct Case {
    std::size_t request;
    std::size_t size;
  };
  // A size is the block's whole length less 8. Request 25 needs 33 bytes and gets a 64-byte block,
  // giving 56. Request 249 needs 257 and gets 320, giving 312. Request 16377 needs 16385, above
  // the classes, and is rounded up to a multiple of 16, 16400, giving 16392.
  const Case cases[] = {{0, 24},        {1, 24},        {24, 24},     {25, 56},       {56, 56},
                        {57, 72},       {200, 200},     {248, 248},   {249, 312},     {504, 504},
                        {505, 632},     {2040, 2040},   {2041, 2552}, {5000, 5112},   {12280, 12280},
                        {12281, 14328}, {16376, 16376}, {16377, 16392}, {40000, 40008}};
  for (const Case& c : cases) {
    void* const block = arena_.alloc(c.request, 3);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
    EXPECT_EQ(arena_.size(block), c.size) << c.request;
    EXPECT_EQ(arena_.color(block), 3);
    EXPECT_TRUE(arena_.valid(block));
    EXPECT_EQ(arena_.allocatedColorMemory(3), c.size + 8) << c.request;
    // Fills all the bytes that size promises. If it promised too many, the head of the next block
    // would be overwritten.
    std::memset(block, 0xa5, c.size);
    arena_.free(block);
    EXPECT_FALSE(arena_.valid(block));
    EXPECT_EQ(arena_.size(block), 0u);
    EXPECT_EQ(arena_.allocatedColorMemory(3), 0u);
  }
  expectColourSums();
  arena_.checkArena();
}

// A thread that runs each step it is given and waits for the next, until it is told to finish.
class StepThread {
 public:
  StepThread() : thread_([this] { run(); }) {}
  ~StepThread() { finish(); }
  StepThread(const StepThread&) = delete;
  StepThread& operator=(const StepThread&) = delete;

  // Runs the work on the thread and returns when it is done.
  void step(std::function<void()> work) {
    std::unique_lock<std::mutex> lock(mutex_);
    work_ = std::move(work);
    // One condition variable serves both directions, so all waiters are woken and each checks its
    // own predicate: the thread waits for work_ to be filled, the caller for it to be emptied.
    changed_.notify_all();
    changed_.wait(lock, [this] { return !work_; });
  }
  // May be called more than once, as the destructor calls it again after an explicit finish. A
  // step after it would wait forever, since no thread is left to empty work_.
  void finish() {
    if (!thread_.joinable()) return;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ending_ = true;
      changed_.notify_all();
    }
    thread_.join();
  }

 private:
  void run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return work_ || ending_; });
      if (ending_) return;
      // The work runs with the mutex held while the caller sleeps in step. It must therefore not
      // call step or finish on its own StepThread, which would lock the same mutex again.
      work_();
      work_ = nullptr;
      changed_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::function<void()> work_;
  bool ending_ = false;
  // Declared last because the new thread enters run at once and needs the mutex, the condition
  // variable and both flags of work already constructed.
  std::thread thread_;
};

TEST_F(CachedArenaTest, ABlockInAnotherThreadsCacheCountsAsFree) {
  StepThread allocating;
  StepThread freeing;
  void* block = nullptr;
  allocating.step([&] { block = arena_.alloc(100, 9); });
  // 100 bytes and the 8 of overhead make 108, which rounds up to a block of 112.
  EXPECT_EQ(arena_.allocatedColorMemory(9), 112u);
  EXPECT_EQ(arena_.color(block), 9);
  const std::size_t freeBefore = arena_.internalFree();
  const std::size_t freeZeroBefore = arena_.freeColorMemory(0);
  const std::size_t allocatedBefore = arena_.allocatedMemory();

  // The block goes to the cache of the thread that frees it, not to the one that allocated it. In
  // the counts it leaves colour 9 and becomes free memory of colour 0.
  freeing.step([&] { arena_.free(block); });
  EXPECT_EQ(arena_.allocatedColorMemory(9), 0u);
  EXPECT_EQ(arena_.allocatedMemory(), allocatedBefore - 112);
  EXPECT_EQ(arena_.internalFree(), freeBefore + 112);
  EXPECT_EQ(arena_.freeColorMemory(0), freeZeroBefore + 112);
  EXPECT_FALSE(arena_.valid(block));
  expectColourSums();

  void* again = nullptr;
  // 90 + 8 is 98, which also needs a block of 112, so this thread's cache can serve it with the
  // block it has just taken in.
  freeing.step([&] { again = arena_.alloc(90, 0); });
  EXPECT_EQ(again, block);
  EXPECT_EQ(arena_.color(again), 0);
  EXPECT_EQ(arena_.allocatedColorMemory(0), 112u);
  allocating.step([&] { arena_.free(again); });
  EXPECT_EQ(arena_.allocatedMemory(), 0u);

  allocating.finish();
  freeing.finish();
  // A thread's end empties its cache. What may still wait on a list afterwards are the arena's own
  // blocks of 32 and 64 bytes.
  EXPECT_LE(largestListedBlock(), 64u);
  EXPECT_EQ(arena_.internalFree(), notBusyBytes());
  expectColourSums();
  arena_.checkArena();
}

// A thread that frees more blocks of a class than it keeps gives batches back, and another thread's next
// block of that class is one of them; the counts stay exact while the blocks wait between the threads.
TEST_F(CachedArenaTest, BatchesAThreadGivesBackServeAnotherThread) {
  // The lengths behind these requests are 112, 3072 and 16384 bytes. For the last, 300 blocks take
  // about 4.7 MiB, which is more than one chunk of 2 MiB.
  for (const std::size_t request : {std::size_t{100}, std::size_t{3000}, std::size_t{16000}}) {
    StepThread freeing;
    StepThread allocating;
    std::set<void*> freed;
    freeing.step([&] {
      std::vector<void*> blocks;
      for (int i = 0; i < 300; ++i) blocks.push_back(arena_.alloc(request, 6));
      for (void* block : blocks) arena_.free(block);
      freed.insert(blocks.begin(), blocks.end());
    });
    EXPECT_EQ(arena_.allocatedColorMemory(6), 0u) << request;
    expectColourSums();
    void* block = nullptr;
    allocating.step([&] { block = arena_.alloc(request, 2); });
    // The freeing thread is still alive and keeps the rest of its cache, so a hit among its
    // addresses comes from a batch that it gave back.
    EXPECT_EQ(freed.count(block), 1u) << request;
    EXPECT_EQ(arena_.allocatedColorMemory(2), arena_.size(block) + 8) << request;
    freeing.step([&] { arena_.free(block); });
    EXPECT_EQ(arena_.allocatedMemory(), 0u);
    freeing.finish();
    allocating.finish();
    EXPECT_LE(largestListedBlock(), 64u) << request;
    EXPECT_EQ(arena_.internalFree(), notBusyBytes());
    expectColourSums();
    arena_.checkArena();
  }
}

// Batches given back to the arena free their neighbouring blocks as one: blocks of three classes (and of the
// arena's 32- and 64-byte lists) made in turn, so that runs break where another class lies between, freed in
// a random order. Once the thread's cache is gone, no two free blocks outside the lists lie side by side.
TEST_F(CachedArenaTest, BatchesGivenBackLeaveNoNeighbouringFreeBlocks) {
  StepThread thread;
  thread.step([&] {
    std::mt19937 random(5);
    std::vector<void*> blocks;
    for (int i = 0; i < 6000; ++i) {
      // 200 is drawn three times in seven and 1000 twice, which makes runs of equal neighbours
      // likely, while 20 and 56 use the arena's lists of 32- and 64-byte blocks.
      const std::size_t requests[] = {20, 56, 200, 200, 200, 1000, 1000};
      blocks.push_back(arena_.alloc(requests[random() % 7], i % 5));
    }
    std::shuffle(blocks.begin(), blocks.end(), random);
    for (void* block : blocks) arena_.free(block);
  });
  thread.finish();
  EXPECT_EQ(arena_.allocatedMemory(), 0u);
  EXPECT_EQ(arena_.internalFree(), notBusyBytes());
  expectColourSums();
  arena_.checkArena();
  const char* previousEnd = nullptr;
  bool previousFree = false;
  for (void* block = arena_.firstBlock(); block; block = arena_.nextBlock(block)) {
    const char* const head = static_cast<const char*>(block) - 4;
    const bool free = (headWord(block) & 7) == 0;
    // Two free blocks in a row are an error only if the second begins where the first ends; across
    // a gap between chunks they cannot be merged. Blocks on a list have other state bits and do
    // not count as free here.
    EXPECT_FALSE(free && previousFree && head == previousEnd) << block;
    previousFree = free;
    previousEnd = head + (headWord(block) & 0x3fffff0);
  }
}

// Eight threads allocate in colours, free, change colours and hand blocks on to the next thread, while
// cooperative tasks on the host thread allocate in their default colours and hand blocks to the threads too.
// At the end of every round all of them stop and the totals must match what each of them counted.
class SharedArena {
 public:
  static constexpr int kThreads = 8;
  static constexpr int kRounds = 4;
  static constexpr int kSteps = 2500;
  static constexpr int kTasks = 3;
  static constexpr int kColors = Utils::MemoryAllocator::kColors;

  explicit SharedArena(Utils::ProcessAllocator& arena) : arena_(arena), parties_(kThreads + 1) {}

  // What one worker holds and its net bytes for each colour. The net can go below zero, because a
  // worker frees blocks that others counted: 112 added by one and 112 taken off by another cancel
  // out only in the sum over all threads.
  struct Counted {
    std::vector<void*> live;
    int64_t bytes[kColors] = {};
  };

  void workerRounds(int index) {
    std::mt19937 random(static_cast<unsigned int>(index) + 100);
    Counted& counted = counted_[index];
    for (int round = 0; round < kRounds; ++round) {
      for (int step = 0; step < kSteps; ++step) workerStep(random, index, counted);
      takeMail(index, counted);
      // The first meeting stops everyone so that the host can compare the totals, and the second
      // lets the next round begin. Nothing may allocate from the arena or free to it between the
      // two.
      meet();
      meet();
    }
    // All senders have finished their last round by now, so this collects the blocks that were
    // mailed after the previous takeMail.
    takeMail(index, counted);
    for (void* block : counted.live) release(counted, block);
    counted.live.clear();
    // Pairs with the host's single meet after its rounds. Both sides must arrive equally often, 2
    // * 4 + 1 = 9 times, or someone waits forever.
    meet();
    takeMail(index, counted);
    for (void* block : counted.live) release(counted, block);
  }

  void hostRound(int round) {
    for (int task = 0; task < kTasks; ++task) {
      // Members not named here take their defaults, so every round starts with no wrong colours
      // and done false. The seeds run from 0 to 11 over the four rounds.
      tasks_[task] = {this, round * kTasks + task, 0};
      ASSERT_EQ(JIF_CreateTaskCoop(runTask, &tasks_[task], &tasks_[task].id), 0);
    }
    for (HostTask& task : tasks_) JIF_WaitTaskCoop(task.id);
    for (const HostTask& task : tasks_) {
      EXPECT_TRUE(task.done) << task.seed;
      EXPECT_EQ(task.wrongColours, 0) << task.seed;
    }
  }

  // Totals against the counts of every thread and task, while all of them wait.
  void expectTotalsMatch(const std::size_t* baseline) {
    std::size_t allocated = 0;
    for (int color = 0; color < kColors; ++color) {
      // The sum covers all the threads and the host tasks, including blocks still lying in a
      // mailbox, which remain counted by whoever allocated them.
      int64_t expected = hostBytes_[color];
      for (const Counted& counted : counted_) expected += counted.bytes[color];
      EXPECT_EQ(arena_.allocatedColorMemory(color), baseline[color] + static_cast<std::size_t>(expected)) << color;
      allocated += arena_.allocatedColorMemory(color);
    }
    EXPECT_EQ(arena_.allocatedMemory(), allocated);
    arena_.checkArena();
  }

  // A barrier for the eight workers and the host that can be used again and again.
  void meet() {
    std::unique_lock<std::mutex> lock(meetMutex_);
    const int generation = generation_;
    if (--waiting_ == 0) {
      waiting_ = parties_;
      ++generation_;
      met_.notify_all();
    } else {
      // Waiters watch the generation and not waiting_, because the last to arrive has already
      // reset waiting_ for the next meeting.
      met_.wait(lock, [&] { return generation_ != generation; });
    }
  }

 private:
  struct HostTask {
    SharedArena* shared;
    int seed;
    int id;
    int wrongColours = 0;
    bool done = false;
  };

  static int runTask(void* argument) {
    HostTask& task = *static_cast<HostTask*>(argument);
    task.shared->taskBody(task);
    return 0;
  }

  void taskBody(HostTask& task) {
    // Gives 1 to kColors - 1 and so never 0, the colour a task would have without setting one; a
    // lost default therefore shows up as wrong.
    const int colour = 1 + task.seed % (kColors - 1);
    int previous = 0;
    arena_.setDefaultColor(colour, &previous);
    std::mt19937 random(static_cast<unsigned int>(task.seed));
    std::vector<void*> mine;
    for (int step = 0; step < 400; ++step) {
      void* const block = arena_.alloc(random() % 16 == 0 ? 3000 + random() % 3000 : random() % 500);
      if (arena_.color(block) != colour) ++task.wrongColours;
      hostBytes_[colour] += static_cast<int64_t>(arena_.size(block) + 8);
      if (step % 5 == 0) {
        // The block stays in hostBytes_, and the worker that frees it takes the bytes off its own
        // count.
        mail(static_cast<int>(random() % kThreads), block);
      } else {
        mine.push_back(block);
      }
      // Lets the other tasks run with their own default colours; the check that follows sees
      // whether this task got its own back.
      if (step % 20 == 0) JIF_YieldCoop();
      if (arena_.defaultColor() != colour) ++task.wrongColours;
    }
    for (void* block : mine) {
      // Size and colour must be read before the free, since a freed block reports size 0.
      hostBytes_[arena_.color(block)] -= static_cast<int64_t>(arena_.size(block) + 8);
      arena_.free(block);
    }
    arena_.setDefaultColor(previous, nullptr);
    task.done = true;
  }

  // Of 16 actions, 0 to 6 allocate, 7 to 10 free, 11 and 12 mail a block to the next worker, 13
  // recolours a block that has colour 0, and 15 collects mail. With nothing live it allocates,
  // which also keeps the modulo below from dividing by zero.
  void workerStep(std::mt19937& random, int index, Counted& counted) {
    const unsigned int action = random() % 16;
    if (action < 7 || counted.live.empty()) {
      // About one request in 12 lies between 2041 and 22040 bytes, so some go beyond the 16 KiB
      // where the classes end.
      const std::size_t size = random() % 12 == 0 ? 2041 + random() % 20000 : random() % 2041;
      // Colour 0 is favoured because action 13 changes the colour only of blocks that are in it.
      const int colour = static_cast<int>(random() % 4 == 0 ? 0 : random() % kColors);
      void* const block = action == 0 ? arena_.alloc(size) : arena_.alloc(size, colour);
      // Writes the last requested byte. For a request of 0 it writes the first, which exists
      // because the smallest block holds 24 bytes.
      static_cast<char*>(block)[size ? size - 1 : 0] = 1;
      // The colour is read back from the block, since action 0 passes none and gets the thread's
      // default.
      counted.bytes[arena_.color(block)] += static_cast<int64_t>(arena_.size(block) + 8);
      counted.live.push_back(block);
      return;
    }
    const std::size_t victim = random() % counted.live.size();
    void* const block = counted.live[victim];
    if (action < 13) {
      counted.live[victim] = counted.live.back();
      counted.live.pop_back();
      if (action < 11) {
        release(counted, block);
      } else {
        mail((index + 1) % kThreads, block);
      }
    } else if (action == 13 && arena_.color(block) == 0) {
      const int colour = 1 + static_cast<int>(random() % (kColors - 1));
      ASSERT_EQ(arena_.setColor(block, colour), 0u);
      const int64_t bytes = static_cast<int64_t>(arena_.size(block) + 8);
      counted.bytes[0] -= bytes;
      counted.bytes[colour] += bytes;
    } else if (action == 15) {
      takeMail(index, counted);
    }
  }

  void release(Counted& counted, void* block) {
    counted.bytes[arena_.color(block)] -= static_cast<int64_t>(arena_.size(block) + 8);
    arena_.free(block);
  }

  void mail(int index, void* block) {
    std::lock_guard<std::mutex> lock(mailMutex_[index]);
    mail_[index].push_back(block);
  }
  void takeMail(int index, Counted& counted) {
    std::lock_guard<std::mutex> lock(mailMutex_[index]);
    counted.live.insert(counted.live.end(), mail_[index].begin(), mail_[index].end());
    mail_[index].clear();
  }

  Utils::ProcessAllocator& arena_;
  Counted counted_[kThreads];
  // Only the cooperative tasks write this, and they take turns on the host thread, so it needs no
  // lock.
  int64_t hostBytes_[kColors] = {};
  HostTask tasks_[kTasks];
  std::mutex mailMutex_[kThreads];
  std::vector<void*> mail_[kThreads];
  std::mutex meetMutex_;
  std::condition_variable met_;
  const int parties_;
  int waiting_ = kThreads + 1;
  int generation_ = 0;
};

TEST_F(CachedArenaTest, EightThreadsAndHostTasksKeepTheColourTotalsExact) {
  std::size_t baseline[SharedArena::kColors];
  for (int color = 0; color < SharedArena::kColors; ++color) baseline[color] = arena_.allocatedColorMemory(color);
  SharedArena shared(arena_);
  std::vector<std::thread> workers;
  for (int index = 0; index < SharedArena::kThreads; ++index) {
    workers.emplace_back([&shared, index] { shared.workerRounds(index); });
  }
  for (int round = 0; round < SharedArena::kRounds; ++round) {
    shared.hostRound(round);
    // Pairs with the first meeting of the workers' round. The totals are compared while they wait
    // in the second one, which the host joins below.
    shared.meet();
    shared.expectTotalsMatch(baseline);
    expectColourSums();
    shared.meet();
  }
  shared.meet();
  for (std::thread& worker : workers) worker.join();
  for (int color = 0; color < SharedArena::kColors; ++color) EXPECT_EQ(arena_.allocatedColorMemory(color), baseline[color]);
  EXPECT_EQ(arena_.allocatedMemory(), 0u);
  expectColourSums();
  arena_.checkArena();
}

TEST_F(CachedArenaTest, ThreadsThatEndGiveTheirCachesBack) {
  std::vector<std::thread> workers;
  std::vector<void*> handed[4];
  for (unsigned int index = 0; index < 4; ++index) {
    workers.emplace_back([this, index, &handed] {
      std::mt19937 random(index);
      std::vector<void*> live;
      for (int step = 0; step < 4000; ++step) {
        live.push_back(arena_.alloc(random() % 2500, static_cast<int>(index)));
        if (live.size() > 200) {
          const std::size_t victim = random() % live.size();
          arena_.free(live[victim]);
          live[victim] = live.back();
          live.pop_back();
        }
      }
      // Each thread writes its own element, and the main thread starts the next four only after
      // joining, so the array needs no lock.
      handed[index] = live;
    });
  }
  for (std::thread& worker : workers) worker.join();
  workers.clear();
  // Up to 800 blocks are still allocated at this point, so the caches must have been returned when
  // their threads ended and not when the arena became empty.
  EXPECT_LE(largestListedBlock(), 64u);
  for (unsigned int index = 0; index < 4; ++index) {
    workers.emplace_back([this, index, &handed] {
      // Each thread frees what its neighbour allocated, so every block enters the cache of a
      // thread that did not allocate it.
      for (void* block : handed[(index + 1) % 4]) arena_.free(block);
    });
  }
  for (std::thread& worker : workers) worker.join();
  EXPECT_LE(largestListedBlock(), 64u);
  EXPECT_EQ(arena_.allocatedMemory(), 0u);
  EXPECT_EQ(arena_.internalFree(), notBusyBytes());
  expectColourSums();
  arena_.checkArena();
}

TEST_F(CachedArenaTest, AChildForkedWhileThreadsAllocateHasAConsistentAllocator) {
  std::atomic<bool> stop{false};
  std::atomic<int> churning{0};
  std::vector<std::thread> workers;
  for (unsigned int index = 0; index < 4; ++index) {
    workers.emplace_back([this, index, &stop, &churning] {
      std::mt19937 random(index);
      std::vector<void*> live(256);
      for (void*& block : live) block = arena_.alloc(random() % 3000, 5);
      ++churning;
      while (!stop.load()) {
        void*& block = live[random() % live.size()];
        arena_.free(block);
        block = arena_.alloc(random() % 3000, 5);
      }
      for (void* block : live) arena_.free(block);
    });
  }
  // The threads fork only once they allocate from the arena alone: the system heap may be held at a fork.
  while (churning.load() < 4) std::this_thread::yield();
  // Where the threads are caught by the fork is a matter of chance, so it is tried twice.
  for (int attempt = 0; attempt < 2; ++attempt) {
    expectChildSucceeds([this] {
      // The threads did not come along; each may have been taking a block off its cache.
      if (cachedBlocksAbove64Bytes() > 4) return false;
      std::mt19937 random(7);
      // The threads use colour 5, so nothing they had under way at the fork can disturb an exact
      // comparison in colour 17.
      const std::size_t before = arena_.allocatedColorMemory(17);
      std::vector<void*> blocks;
      std::size_t bytes = 0;
      for (int i = 0; i < 1500; ++i) {
        void* const block = arena_.alloc(random() % 4000, 17);
        // The parent sees only the child's exit code. A failed EXPECT in the child would not be
        // counted there, so problems are returned as false.
        if (!block || arena_.color(block) != 17) return false;
        std::memset(block, 1, arena_.size(block));
        bytes += arena_.size(block) + 8;
        blocks.push_back(block);
      }
      bool exact = arena_.allocatedColorMemory(17) == before + bytes;
      for (void* block : blocks) arena_.free(block);
      exact = exact && arena_.allocatedColorMemory(17) == before;
      std::size_t allocated = 0;
      for (int color = 0; color < Utils::MemoryAllocator::kColors; ++color) {
        allocated += arena_.allocatedColorMemory(color);
      }
      arena_.checkArena();
      return exact && allocated == arena_.allocatedMemory();
    });
  }
  stop = true;
  for (std::thread& worker : workers) worker.join();
  arena_.checkArena();
}

}  // namespace
