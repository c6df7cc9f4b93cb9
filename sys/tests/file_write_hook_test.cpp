// The write, flush and read-call hooks of the file layer: the write hook sees every write (at the file position
// or at a given offset) with its position and bytes, and can cut a write short or fail it; the flush hook sees
// every flush and can fail it; the read-call hook sees every read call before it reads, so that what it
// changes in the file is what that read finds on the file.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "jsys/file.h"
#include "jsys/file_test_hooks.h"
#include "temp_dir.h"

namespace {

// One call as a hook saw it. The read watch reuses it, where only the length of `bytes` carries
// meaning.
struct SeenWrite {
  uint32_t offset;
  std::string bytes;
};

// Records every write and lets it through whole, cut to `allowed` bytes, or failed when `fail` is set.
struct WriteWatch {
  // The hook keeps the address of this object as its data, so the watch must stay where it was
  // built; the deleted copies below keep a second object from clearing the hook when it dies.
  WriteWatch() { JIF_SetWriteHook(&WriteWatch::onWrite, this); }
  // Clears the hook instead of putting an earlier one back, so two write watches must not overlap.
  ~WriteWatch() { JIF_SetWriteHook(nullptr, nullptr); }
  WriteWatch(const WriteWatch&) = delete;
  WriteWatch& operator=(const WriteWatch&) = delete;

  // The returned number decides the outcome of the write. The bytes are copied because the record
  // is read after the caller's buffer may be gone. They are recorded at full length before any
  // cut, so a write of "world" cut to 2 is still seen as "world".
  static int32_t onWrite(void* data, JIF_FileHandle*, uint32_t offset, const void* buffer, int32_t count) {
    WriteWatch* const watch = static_cast<WriteWatch*>(data);
    watch->seen.push_back({offset, std::string(static_cast<const char*>(buffer), static_cast<size_t>(count))});
    // A cut below `count` wins over `fail`; the failure applies only when the write would
    // otherwise go through whole. With `allowed` 2 and `count` 5 the result is 2 even if `fail` is
    // set, while with `allowed` 2 and `count` 2 `fail` decides.
    return watch->allowed < 0 || watch->allowed >= count ? (watch->fail ? -1 : count) : watch->allowed;
  }

  std::vector<SeenWrite> seen;
  // Negative means no limit.
  int32_t allowed = -1;
  bool fail = false;
};

// Binary mode keeps zero bytes and line ends as they are. The tests call this after closing their
// handle, so that it reads the finished file.
std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Follows the file position through a whole, a cut and a failed write: 0 to 5, then 5 to 7 because
// only "wo" was taken, then still 7 after the failure.
TEST(FileWriteHook, SeesEachWriteAndCanCutOrFailIt) {
  TempDir dir;
  const std::string path = dir.file("hooked");
  JIF_FileHandle* const file = JIF_Open(path.c_str(), 2);
  ASSERT_NE(JIF_INVALID_FILE, file);
  {
    WriteWatch watch;
    EXPECT_EQ(5, JIF_Write(file, "hello", 5));
    watch.allowed = 2;
    EXPECT_EQ(2, JIF_Write(file, "world", 5));
    watch.allowed = -1;
    watch.fail = true;
    EXPECT_EQ(-1, JIF_Write(file, "!!", 2));
    ASSERT_EQ(3u, watch.seen.size());
    EXPECT_EQ(0u, watch.seen[0].offset);
    EXPECT_EQ("hello", watch.seen[0].bytes);
    EXPECT_EQ(5u, watch.seen[1].offset);
    EXPECT_EQ("world", watch.seen[1].bytes);
    // The position moved by the 2 bytes written, not by the 5 asked for.
    EXPECT_EQ(7u, watch.seen[2].offset);
  }
  // The watch is gone here, so this write succeeds although `fail` was still set when the scope
  // ended. It lands at 7, directly behind "wo".
  EXPECT_EQ(3, JIF_Write(file, "end", 3));
  JIF_Close(file);
  EXPECT_EQ("hellowoend", contents(path));
}

TEST(FileWriteHook, WritesAtAnOffsetAreSeenThereAndLeaveEveryPositionAlone) {
  TempDir dir;
  const std::string path = dir.file("placed");
  JIF_FileHandle* const file = JIF_Open(path.c_str(), 2);
  ASSERT_NE(JIF_INVALID_FILE, file);
  // Puts the position at 4, which the placed writes below must not move.
  EXPECT_EQ(4, JIF_Write(file, "abcd", 4));
  {
    WriteWatch watch;
    EXPECT_EQ(3, JIF_WriteAt(file, 8, "xyz", 3));
    EXPECT_EQ(2, JIF_WriteAt(file, 1, "BC", 2));
    watch.allowed = 1;
    EXPECT_EQ(1, JIF_WriteAt(file, 20, "pq", 2));
    watch.allowed = -1;
    watch.fail = true;
    EXPECT_EQ(-1, JIF_WriteAt(file, 30, "!", 1));
    // A write of no bytes returns 0 although `fail` is set, and it does not reach the hook: the
    // record below holds four writes, not five.
    EXPECT_EQ(0, JIF_WriteAt(file, 30, "!", 0));
    ASSERT_EQ(4u, watch.seen.size());
    EXPECT_EQ(8u, watch.seen[0].offset);
    EXPECT_EQ(1u, watch.seen[1].offset);
    EXPECT_EQ("BC", watch.seen[1].bytes);
    EXPECT_EQ(20u, watch.seen[2].offset);
    EXPECT_EQ(30u, watch.seen[3].offset);
  }
  // A move by 0 from the current position reports where it is, still 4 after writes at 8, 1 and
  // 20.
  EXPECT_EQ(4, JIF_LSeek(file, 0, 1));
  EXPECT_EQ(1, JIF_Write(file, "e", 1)) << "the system's position is where the last plain write left it";
  JIF_Close(file);
  // Bytes 0 to 4 are "aBCde", 5 to 7 a gap, 8 to 10 "xyz", 11 to 19 a gap and 20 is "p". The
  // failed write at 30 did not lengthen the file. The gaps are built with a count because a zero
  // inside a plain literal would end the string there.
  EXPECT_EQ(std::string("aBCde") + std::string(3, '\0') + "xyz" + std::string(9, '\0') + "p", contents(path));
}

// Works like the write watch: it is installed for its own lifetime and keeps its address with the
// hook. It records handles only, since a flush has no offset or bytes.
struct FlushWatch {
  FlushWatch() { JIF_SetFlushHook(&FlushWatch::onFlush, this); }
  ~FlushWatch() { JIF_SetFlushHook(nullptr, nullptr); }
  FlushWatch(const FlushWatch&) = delete;
  FlushWatch& operator=(const FlushWatch&) = delete;

  static int32_t onFlush(void* data, JIF_FileHandle* handle) {
    FlushWatch* const watch = static_cast<FlushWatch*>(data);
    watch->seen.push_back(handle);
    return watch->fail ? -1 : 0;
  }

  std::vector<JIF_FileHandle*> seen;
  bool fail = false;
};

TEST(FileFlushHook, SeesEachFlushAndCanFailIt) {
  TempDir dir;
  JIF_FileHandle* const file = JIF_Open(dir.file("synced").c_str(), 2);
  ASSERT_NE(JIF_INVALID_FILE, file);
  {
    FlushWatch watch;
    EXPECT_EQ(0, JIF_Flush(file));
    watch.fail = true;
    EXPECT_EQ(-1, JIF_Flush(file));
    EXPECT_EQ((std::vector<JIF_FileHandle*>{file, file}), watch.seen);
  }
  // With the hook removed the flush succeeds again, so the failure came from the hook and left no
  // lasting mark on the handle.
  EXPECT_EQ(0, JIF_Flush(file));
  JIF_Close(file);
}

// Records every read call and, at the one numbered `changeAt` (from 1), first writes "NEW" at offset 0 through
// a writer of the file.
struct ReadWatch {
  ReadWatch() { JIF_SetReadCallHook(&ReadWatch::onRead, this); }
  ~ReadWatch() { JIF_SetReadCallHook(nullptr, nullptr); }
  ReadWatch(const ReadWatch&) = delete;
  ReadWatch& operator=(const ReadWatch&) = delete;

  static void onRead(void* data, JIF_FileHandle* handle, uint32_t offset, int32_t count) {
    ReadWatch* const watch = static_cast<ReadWatch*>(data);
    // Calls on the writer's own handle are left out, so they neither show up in `seen` nor shift
    // the numbering that `changeAt` relies on.
    if (handle == watch->writer) return;
    // Nothing has been read yet, so question marks stand in for the bytes and only keep the count.
    watch->seen.push_back({offset, std::string(static_cast<size_t>(count), '?')});
    // The call is recorded first, which makes the numbering start at 1. The write goes through a
    // second handle, so the reader's buffered block is not refreshed by it.
    if (watch->seen.size() == watch->changeAt) JIF_WriteAt(watch->writer, 0, "NEW", 3);
  }

  std::vector<SeenWrite> seen;
  // Must be set before the call numbered `changeAt` arrives.
  JIF_FileHandle* writer = nullptr;
  // 0 means no change, as the size is at least 1 when it is compared.
  size_t changeAt = 0;
};

TEST(FileReadCallHook, SeesEveryReadCallBeforeItReadsAlsoWhenTheCacheServesIt) {
  TempDir dir;
  const std::string path = dir.file("watched");
  JIF_FileHandle* const writer = JIF_Open(path.c_str(), 2);
  ASSERT_NE(JIF_INVALID_FILE, writer);
  ASSERT_EQ(6, JIF_Write(writer, "oldold", 6));
  JIF_FileHandle* const reader = JIF_Open(path.c_str(), 0);
  ASSERT_NE(JIF_INVALID_FILE, reader);
  char bytes[4] = {0, 0, 0, 0};
  {
    ReadWatch watch;
    watch.writer = writer;
    // The third call is the direct read below, the one that has to find the new bytes on the file.
    watch.changeAt = 3;
    EXPECT_EQ(3, JIF_ReadAt(reader, 0, bytes, 3));
    EXPECT_EQ("old", std::string(bytes, 3));
    // Starts at offset 3, since the read before it left the reader's position behind its 3 bytes.
    EXPECT_EQ(2, JIF_Read(reader, bytes, 2)) << "served by the block the first read buffered";
    EXPECT_EQ(3, JIF_ReadDirect(reader, 0, bytes, 3));
    EXPECT_EQ("NEW", std::string(bytes, 3)) << "the hook's change is on the file when the read is made";
    EXPECT_EQ(3, JIF_ReadAt(reader, 0, bytes, 3));
    EXPECT_EQ("old", std::string(bytes, 3)) << "the buffered block still holds what it read";
    // A read of no bytes is not reported to the hook, which is why four calls are expected below
    // and not five.
    EXPECT_EQ(0, JIF_ReadAt(reader, 0, bytes, 0));
    ASSERT_EQ(4u, watch.seen.size());
    const uint32_t offsets[] = {0, 3, 0, 0};
    const size_t counts[] = {3, 2, 3, 3};
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(offsets[i], watch.seen[i].offset) << i;
      EXPECT_EQ(counts[i], watch.seen[i].bytes.size()) << i;
    }
  }
  JIF_Close(reader);
  JIF_Close(writer);
}

}  // namespace
