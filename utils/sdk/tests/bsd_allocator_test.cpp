// The page-and-chunk allocator over a parent of the test's own.
#include "jutils/bsd_allocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "allocator_support.h"
#include "jutils/log.h"
#include "jutils/result.h"
#include "log_support.h"

namespace {

using Utils::BSDAllocator;
using Utils::MessageClass;
using UtilsTest::RegionSource;

// The literal sizes in the tests, such as 4096, 8192 and 12288, are one, two and three of these
// pages. They have to change along with the page size.
constexpr std::size_t kPage = BSDAllocator::kPageSize;

uintptr_t address(const void* block) { return reinterpret_cast<uintptr_t>(block); }

// Records the warnings and errors of the log while it lives.
class LogRecording {
 public:
  // The members are initialised in the order of their declaration, so both old loggers are saved
  // before the body puts the recorder in their place.
  LogRecording()
      : log_(Utils::Log::theLog()),
        recorder_(new UtilsTest::RecordingLogger),
        savedWarning_(log_->logger(MessageClass::Warning)),
        savedError_(log_->logger(MessageClass::Error)) {
    log_->setLogger(MessageClass::Warning, recorder_);
    log_->setLogger(MessageClass::Error, recorder_);
  }
  // Puts the saved loggers back. The log is shared by the whole process, so a recorder left in
  // place would swallow the warnings and errors of later tests.
  ~LogRecording() {
    log_->setLogger(MessageClass::Warning, savedWarning_);
    log_->setLogger(MessageClass::Error, savedError_);
  }
  // A copy would restore the old loggers when it died and end the recording while the first object
  // still lived.
  LogRecording(const LogRecording&) = delete;
  LogRecording& operator=(const LogRecording&) = delete;

  std::vector<std::string> lines() const { return recorder_->lines; }

 private:
  Utils::Log* log_;
  Utils::Ref<UtilsTest::RecordingLogger> recorder_;
  // These references keep the replaced loggers alive while the log itself no longer refers to
  // them.
  Utils::Ref<Utils::Logger> savedWarning_;
  Utils::Ref<Utils::Logger> savedError_;
};

class BSDAllocatorTest : public ::testing::Test {
 protected:
  BSDAllocatorTest() : source_(16 << 20, kPage), allocator_(&source_) { allocator_.init(); }

  // Must stay ahead of the allocator: it is then built before the allocator takes its address and
  // destroyed after it.
  RegionSource source_;
  BSDAllocator allocator_;
};

// Requests up to half a page are rounded up to a power of two, at least 16 bytes: 17 gives 32 and
// 100 gives 128. Larger ones get whole pages: 2049 takes one page and 10000 takes three, 12288
// bytes. A request for 0 bytes still gets a chunk of 16.
TEST_F(BSDAllocatorTest, SmallRequestsTakeChunksAndLargeOnesPages) {
  const struct {
    std::size_t request;
    std::size_t size;
  } cases[] = {{0, 16},     {1, 16},     {16, 16},     {17, 32},      {100, 128},
               {2048, 2048}, {2049, 4096}, {4096, 4096}, {10000, 12288}};
  std::vector<void*> blocks;
  for (const auto& c : cases) {
    void* const block = allocator_.alloc(c.request);
    ASSERT_NE(block, nullptr) << c.request;
    EXPECT_EQ(allocator_.size(block), c.size) << c.request;
    // A chunk is aligned to its own size, so the 128-byte one starts at a multiple of 128. A page
    // run is aligned to the page only, however long it is.
    EXPECT_EQ(address(block) % (c.size < kPage ? c.size : kPage), 0u) << c.request;
    EXPECT_TRUE(allocator_.valid(block));
    // Fills just the requested bytes. The sizes, the total and the frees that follow would go
    // wrong if blocks overlapped each other or the allocator's own records.
    std::memset(block, 0x33, c.request);
    blocks.push_back(block);
  }
  // The total counts rounded sizes, not requests: here 22736 bytes for the nine blocks.
  std::size_t total = 0;
  for (void* block : blocks) total += allocator_.size(block);
  EXPECT_EQ(allocator_.allocatedMemory(), total);
  for (void* block : blocks) allocator_.free(block);
  EXPECT_EQ(allocator_.allocatedMemory(), 0u);
  EXPECT_FALSE(allocator_.valid(blocks.back()));
}

TEST_F(BSDAllocatorTest, EveryColourUpTo256HasItsOwnPages) {
  void* const chunk = allocator_.alloc(100, 256);
  void* const run = allocator_.alloc(5000, 256);
  void* const other = allocator_.alloc(100, 255);
  // 300 lies above the highest colour, 256, so the block is given colour 0 and the request still
  // succeeds.
  void* const outside = allocator_.alloc(100, 300);
  EXPECT_EQ(allocator_.color(chunk), 256);
  EXPECT_EQ(allocator_.color(run), 256);
  EXPECT_EQ(allocator_.color(other), 255);
  EXPECT_EQ(allocator_.color(outside), 0);
  // Both chunks have the same size, 128 bytes, but pages are not shared between colours.
  EXPECT_NE(address(chunk) / kPage, address(other) / kPage);
  // The request for 100 bytes counts as a chunk of 128 and the one for 5000 as two pages, 8192. A
  // colour out of range, such as 257 on the next line, reads as 0.
  EXPECT_EQ(allocator_.allocatedColorMemory(256), 128u + 8192u);
  EXPECT_EQ(allocator_.allocatedColorMemory(257), 0u);
  EXPECT_GT(allocator_.freeColorMemory(256), 0u);
  allocator_.free(run);
  EXPECT_EQ(allocator_.allocatedColorMemory(256), 128u);
  allocator_.free(chunk);
  allocator_.free(other);
  allocator_.free(outside);
  EXPECT_EQ(allocator_.allocatedMemory(), 0u);
  // With its last chunk gone the page no longer belongs to the colour, so its free chunks are not
  // counted there either.
  EXPECT_EQ(allocator_.freeColorMemory(256), 0u);
}

TEST_F(BSDAllocatorTest, FreedPagesMergeAndAreReused) {
  void* const first = allocator_.alloc(3 * kPage);
  void* const second = allocator_.alloc(kPage);
  void* const third = allocator_.alloc(2 * kPage);
  EXPECT_EQ(address(second), address(first) + 3 * kPage);
  EXPECT_EQ(address(third), address(second) + kPage);
  // The middle run goes first, so the next two frees must each join a free neighbour, one in front
  // of it and one behind. Only a full merge lets the request for six pages below start at the
  // address of the first block.
  allocator_.free(second);
  allocator_.free(first);
  allocator_.free(third);
  EXPECT_EQ(allocator_.internalFree(), 6 * kPage);
  // The parent's call count is taken before the large request. If it is unchanged afterwards, the
  // pages came from the free list and not from the parent.
  const int calls = source_.calls;
  EXPECT_EQ(allocator_.alloc(6 * kPage), first);
  EXPECT_EQ(source_.calls, calls);
  EXPECT_EQ(allocator_.internalFree(), 0u);
}

TEST_F(BSDAllocatorTest, AnEmptyChunkPageIsFreed) {
  void* const chunk = allocator_.alloc(512);
  // Clearing the low bits gives the start of the page, which works because the page size is a
  // power of two.
  const uintptr_t page = address(chunk) & ~(kPage - 1);
  EXPECT_GT(allocator_.internalFree(), 0u);
  allocator_.free(chunk);
  // The chunk page and the page holding its description are both free runs again.
  EXPECT_EQ(allocator_.internalFree(), 2 * kPage);
  EXPECT_EQ(address(allocator_.alloc(kPage)), page);
}

// Twelve runs of 512 KiB are 128 pages each, 1536 pages in all. Sizes and colours are read only
// after the last run is made, so the entries of the early runs must have survived the growth.
TEST_F(BSDAllocatorTest, TheDirectoryGrowsWithThePages) {
  std::vector<void*> runs;
  for (int i = 0; i < 12; ++i) runs.push_back(allocator_.alloc(512 * 1024, 3));
  for (void* run : runs) {
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(allocator_.size(run), 512u * 1024);
    EXPECT_EQ(allocator_.color(run), 3);
  }
  void* const chunk = allocator_.alloc(20);
  EXPECT_EQ(allocator_.size(chunk), 32u);
  for (void* run : runs) allocator_.free(run);
  allocator_.free(chunk);
  EXPECT_EQ(allocator_.allocatedMemory(), 0u);
}

TEST_F(BSDAllocatorTest, BadPointersAreReportedAndLeftAlone) {
  // The "elsewhere" case expects the stack to lie above the memory the allocator manages, which
  // gives the "too high" report.
  int onStack = 0;
  // Each function builds its own bad pointer and returns it for one more free. The cases share one
  // allocator and some leave blocks allocated, so the totals are compared with those taken just
  // before the bad free, not with zero.
  const struct {
    const char* what;
    std::function<void*(BSDAllocator&)> block;
    const char* line;
  } cases[] = {
      {"chunk freed twice",
       [](BSDAllocator& allocator) {
         void* const block = allocator.alloc(40);
         // This second chunk keeps the page in use. Without it the first free would empty the page
         // and release it, and the second free would no longer meet a free chunk.
         allocator.alloc(40);
         allocator.free(block);
         return block;
       },
       "warning|allocator|chunk is already free"},
      {"inside a chunk", [](BSDAllocator& allocator) { return static_cast<char*>(allocator.alloc(40)) + 1; },
       "warning|allocator|modified (chunk-) pointer"},
      {"run freed twice",
       [](BSDAllocator& allocator) {
         void* const block = allocator.alloc(3 * kPage);
         allocator.free(block);
         return block;
       },
       "warning|allocator|page is already free"},
      {"inside a run", [](BSDAllocator& allocator) { return static_cast<char*>(allocator.alloc(3 * kPage)) + 16; },
       "warning|allocator|modified (page-) pointer"},
      {"second page of a run",
       [](BSDAllocator& allocator) { return static_cast<char*>(allocator.alloc(3 * kPage)) + kPage; },
       "warning|allocator|pointer to wrong page"},
      {"elsewhere", [&onStack](BSDAllocator&) { return static_cast<void*>(&onStack); },
       "warning|allocator|junk pointer, too high to make sense"},
  };
  for (const auto& c : cases) {
    void* const block = c.block(allocator_);
    const std::size_t allocated = allocator_.allocatedMemory();
    const std::size_t free = allocator_.internalFree();
    // Starts after the pointer is made, so only the line of the bad free itself is recorded.
    LogRecording recording;
    allocator_.free(block);
    EXPECT_EQ(recording.lines(), std::vector<std::string>{c.line}) << c.what;
    EXPECT_EQ(allocator_.allocatedMemory(), allocated) << c.what;
    EXPECT_EQ(allocator_.internalFree(), free) << c.what;
  }
}

TEST_F(BSDAllocatorTest, AnOverwrittenFreeListIsReported) {
  char* const first = static_cast<char*>(allocator_.alloc(2 * kPage));
  char* const second = static_cast<char*>(allocator_.alloc(2 * kPage));
  allocator_.free(first);
  // A write after free stretches the free run over the next block.
  char* const stretchedEnd = second + 2 * kPage;
  // The freed run holds its own free-list entry, and the fourth pointer-sized word is the end of
  // the run. It should equal the start of the second block. Moved two pages on, it makes the free
  // run cover a block that is still allocated, which the next free notices.
  std::memcpy(first + 3 * sizeof(void*), &stretchedEnd, sizeof stretchedEnd);
  LogRecording recording;
  allocator_.free(second);
  EXPECT_EQ(recording.lines(), std::vector<std::string>{"error|allocator|freelist is destroyed"});
  // The free of the second block was given up, so its two pages still count as allocated. The
  // first block's pages were taken off before the overwrite.
  EXPECT_EQ(allocator_.allocatedMemory(), 2 * kPage);
}

TEST_F(BSDAllocatorTest, SetColorIsRefused) {
  void* const block = allocator_.alloc(10);
  // Suppressing the code keeps it out of the log, while lastError() still records it. Both
  // settings outlive the test, so they are undone at its end.
  Utils::setErrorSuppressed(0x80000000);
  Utils::clearError();
  EXPECT_EQ(allocator_.setColor(block, 5), 0x80000000u);
  EXPECT_EQ(Utils::lastError(), 0x80000000u);
  Utils::clearErrorSuppressed(0x80000000);
  Utils::clearError();
}

TEST_F(BSDAllocatorTest, TheDefaultColourBelongsToTheTask) {
  int previous = -1;
  EXPECT_EQ(allocator_.setDefaultColor(77, &previous), 0u);
  EXPECT_EQ(previous, 0);
  void* const block = allocator_.alloc(10);
  EXPECT_EQ(allocator_.color(block), 77);
  // The default colour is kept with the task and not with the allocator, so it would outlast this
  // test. The parent test below expects a new allocator to see 0.
  EXPECT_EQ(allocator_.setDefaultColor(0, nullptr), 0u);
  allocator_.free(block);
}

TEST(BSDAllocatorParent, FailuresOfTheParentAreReported) {
  {
    RegionSource source(1 << 20, kPage);
    source.failing = true;
    BSDAllocator allocator(&source);
    EXPECT_EQ(allocator.defaultColor(), 0);
    LogRecording recording;
    allocator.init();
    EXPECT_EQ(recording.lines(), std::vector<std::string>{"error|allocator|parent alloc failed, check limits"});
    EXPECT_EQ(allocator.alloc(10), nullptr);
  }
  {
    RegionSource source(1 << 20, 16);
    // With 16-byte granularity, taking 16 bytes first leaves the next block off a page boundary,
    // so init() gets memory it cannot use.
    source.alloc(16);
    BSDAllocator allocator(&source);
    LogRecording recording;
    allocator.init();
    EXPECT_EQ(recording.lines(), std::vector<std::string>{"error|allocator|init - Allocation is not page aligned"});
  }
  {
    RegionSource source(1 << 20, 16);
    BSDAllocator allocator(&source);
    allocator.init();
    // Here the shift comes after init() has succeeded, so it is the later growth for two pages
    // that meets the misaligned block. The failing parent then gives the second message.
    source.alloc(16);
    LogRecording recording;
    EXPECT_EQ(allocator.alloc(5000), nullptr);
    source.failing = true;
    EXPECT_EQ(allocator.alloc(5000), nullptr);
    EXPECT_EQ(recording.lines(), (std::vector<std::string>{"error|allocator|Allocation is not page aligned",
                                                           "error|allocator|Failed to map new pages: Out of Memory"}));
  }
}

}  // namespace
