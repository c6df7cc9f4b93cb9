// Files: the open flags, root prefixes, names that differ in case, locking against a second writer, the 4 GiB
// limit, block reads on the I/O worker, pre-reads into the read cache, reads in forked children, and the smaller
// file services.
#include "jsys/file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "jkit_testing/child_process.h"
#include "jsys/coop.h"
#include "jsys/file_test_hooks.h"
#include "jsys/root_dir.h"
#include "temp_dir.h"

namespace {

// The unit in which reads of read-only files are expected to reach the system: they start at a
// multiple of it and cover whole blocks, even where fewer bytes were asked for.
constexpr uint32_t kBlock = 32768;
// 1 MiB, half of the 0x200000 bytes that JIF_FileCacheSize reports, and the most that one pre-read
// brings in.
constexpr uint32_t kHalfCache = 0x100000;

// Folding the higher bytes of the index into the low one makes places that lie a block apart
// differ, so bytes from the wrong block show up. With seed 0, byte 0 is 0 but byte 32768 is 128,
// since 32768 ^ 128 has the low byte 128 and 128 * 31 ends in 128 modulo 256. The seed shifts the
// values, which tells files apart.
uint8_t patternByte(int seed, uint32_t i) {
  return static_cast<uint8_t>((i ^ (i >> 8) ^ (i >> 16)) * 31 + static_cast<uint32_t>(seed) * 101);
}

// Computes the bytes a pattern file holds from offset on, without reading the file, so a test can
// state what a read in the middle must deliver.
std::string pattern(int seed, uint32_t offset, uint32_t count) {
  std::string bytes(count, '\0');
  for (uint32_t i = 0; i < count; ++i) bytes[i] = static_cast<char>(patternByte(seed, offset + i));
  return bytes;
}

// The assertion ends this helper alone; the calling test goes on, with the failure recorded. With
// append the old bytes stay, which lets a test grow a file that is already open.
void writeBytes(const std::string& path, const std::string& bytes, bool append = false) {
  std::ofstream out(path, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << path;
}

std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// Moves the handle to offset and reads from there, so the handle ends up after the bytes
// delivered. The result is shorter than count at the end of the file, and empty when the read
// fails.
std::string readAt(JIF_FileHandle* handle, uint32_t offset, uint32_t count) {
  JIF_LSeek(handle, static_cast<int32_t>(offset), 0);
  std::string bytes(count, '\0');
  const int32_t got = JIF_Read(handle, bytes.data(), static_cast<int32_t>(count));
  bytes.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return bytes;
}

// A seek by 0 from the current position reports the position without moving it. The third argument
// chooses the origin: 0 is the start, 1 the current position and 2 the end.
int32_t position(JIF_FileHandle* handle) { return JIF_LSeek(handle, 0, 1); }

// Watches the worker's system reads, and holds them at a gate while it is closed. The reads of a forked child
// pass unwatched.
class ReadWatch {
public:
  using Read = std::pair<uint32_t, uint32_t>;

  ReadWatch() { JIF_SetReadHook(&ReadWatch::onRead, this); }
  ~ReadWatch() {
    // A read held at the gate waits on this object's mutex and condition, so it has to be let go
    // before they are destroyed.
    openGate();
    JIF_SetReadHook(nullptr, nullptr);
  }

  // Affects reads that reach the hook from now on. A test closes the gate before it starts the
  // read it wants to hold; a read that has already passed goes on.
  void closeGate() {
    std::lock_guard<std::mutex> locked(mutex_);
    held_ = true;
  }
  void openGate() {
    std::lock_guard<std::mutex> locked(mutex_);
    held_ = false;
    changed_.notify_all();
  }
  // Blocks until that many reads have reached the worker since the watch began.
  void waitForReads(size_t count) {
    // This blocks the calling thread itself, and with it the cooperative tasks that run there. A
    // task that wants others to run meanwhile polls readReached and yields instead.
    std::unique_lock<std::mutex> locked(mutex_);
    changed_.wait(locked, [&] { return reads_.size() >= count; });
  }
  bool readReached(size_t count) {
    std::lock_guard<std::mutex> locked(mutex_);
    return reads_.size() >= count;
  }
  // Returns a copy taken under the lock, because the worker may add to the list while the test
  // compares it.
  std::vector<Read> reads() {
    std::lock_guard<std::mutex> locked(mutex_);
    return reads_;
  }

private:
  static void onRead(void* data, uint32_t offset, uint32_t size) {
    ReadWatch* const self = static_cast<ReadWatch*>(data);
    // This test must come before the lock. A fork copies the mutex in whatever state it has, and a
    // thread holding it in the parent does not exist in the child to release it.
    if (getpid() != self->process_) return;
    std::unique_lock<std::mutex> locked(self->mutex_);
    // The read is recorded before it waits at the gate, so waitForReads returns while the read is
    // still held. The wait releases the mutex, which lets openGate take it.
    self->reads_.emplace_back(offset, size);
    self->changed_.notify_all();
    self->changed_.wait(locked, [&] { return !self->held_; });
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Read> reads_;
  bool held_ = false;
  // Taken when the watch is built, so in a forked child it still holds the parent's number and
  // differs from getpid().
  const pid_t process_ = getpid();
};

// The state letter of one of the process's threads ('R' running, 'S' asleep in the kernel, ...).
char threadState(pid_t thread) {
  std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
  const std::string line((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The thread's name stands in parentheses and may itself contain spaces or parentheses, so the
  // last ')' is searched for. In "12 (a) b) S 1" the state is two characters after it: 'S'. A
  // thread that is gone leaves an empty line and gives '?'.
  const size_t nameEnd = line.rfind(')');
  return nameEnd == std::string::npos || nameEnd + 2 >= line.size() ? '?' : line[nameEnd + 2];
}

// Once the held read has reached the worker, waits for the host thread to fall asleep, looking a bounded
// number of times, then opens the gate. Tells whether it saw the host asleep.
class GateOpener {
public:
  GateOpener(ReadWatch& watch, pid_t host)
      : thread_([this, &watch, host] {
          // Looking earlier could catch the host asleep for some other reason, before the read it
          // should be waiting for has reached the worker.
          watch.waitForReads(1);
          for (int look = 0; look < kLooks && !sawHostAsleep_; ++look) {
            sawHostAsleep_ = threadState(host) == 'S';
            if (!sawHostAsleep_) sched_yield();
          }
          // The gate opens even if the host was not seen asleep, so a scheduler that spins makes
          // the test fail instead of hanging.
          watch.openGate();
        }) {}
  // Joining first makes the plain bool readable here, as the thread has finished writing it. Call
  // this exactly once before the object goes away: destroying a thread that is still joinable
  // terminates the process, and a second join throws.
  bool sawHostAsleep() {
    thread_.join();
    return sawHostAsleep_;
  }

private:
  static constexpr int kLooks = 100000;
  bool sawHostAsleep_ = false;
  // Declared after sawHostAsleep_, because members are initialised in this order and the thread
  // may use that flag as soon as it starts.
  std::thread thread_;
};

// Adapts a std::function to the plain function pointer and data pointer that a task takes; body is
// the address of the function object.
int runBody(void* body) {
  (*static_cast<std::function<void()>*>(body))();
  return 0;
}

// The task gets the address of body, not a copy, so the caller must keep the object alive and in
// place until it has waited for the task.
int spawn(std::function<void()>& body) {
  int id = -1;
  EXPECT_EQ(JIF_CreateTaskCoop(&runBody, &body, &id), 0);
  return id;
}

class FileTest : public testing::Test {
protected:
  // Prepares this thread to host cooperative tasks, which the spawn helper and the yields in the
  // tests rely on. The teardown clears the root directory, so a root set by one test does not
  // reach the next.
  void SetUp() override { JIF_HostTasksCoop(nullptr); }
  void TearDown() override { JIF_SetRootDir(nullptr); }

  // A file of `size` pattern bytes.
  std::string patternFile(const std::string& name, uint32_t size, int seed) {
    const std::string path = dir_.file(name);
    writeBytes(path, pattern(seed, 0, size));
    return path;
  }
  // A failed open is recorded but does not stop the test, which then goes on with the invalid
  // handle.
  JIF_FileHandle* open(const std::string& path, int flags = 0) {
    JIF_FileHandle* const handle = JIF_Open(path.c_str(), flags);
    EXPECT_NE(handle, JIF_INVALID_FILE) << path;
    return handle;
  }

  TempDir dir_;
};

// Opening.

TEST_F(FileTest, OpenFlagsChooseAccessAndCreation) {
  // One way to open a file: whether it exists with the content "hello" beforehand, whether the
  // open should succeed, and what is left afterwards. "XYllo" means the old content was kept and
  // overwritten at the start, and "XY" alone means it was emptied first.
  struct Case {
    int flags;
    bool existing;
    bool opens;
    const char* after;  // the content after writing "XY" through the handle
  };
  const Case cases[] = {
      {0, false, false, nullptr}, {0, true, true, "hello"},  {1, false, false, nullptr}, {1, true, true, "hello"},
      {2, false, true, "XY"},     {2, true, true, "XY"},     {3, true, true, "XY"},      {6, true, true, "XY"},
      {4, false, true, "XY"},     {4, true, true, "XYllo"},  {5, true, true, "XYllo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << c.flags << (c.existing ? " on an existing file" : ""));
    const std::string path = dir_.file("flags.txt");
    unlink(path.c_str());
    if (c.existing) writeBytes(path, "hello");
    JIF_FileHandle* const handle = JIF_Open(path.c_str(), c.flags, 1);
    if (!c.opens) {
      EXPECT_EQ(handle, JIF_INVALID_FILE);
      EXPECT_FALSE(exists(path));
      continue;
    }
    ASSERT_NE(handle, JIF_INVALID_FILE);
    EXPECT_EQ(position(handle), 0);
    // Bit 2 or bit 4 gives write access: 3 & 6 is 2, so flags 3 can write, while 1 & 6 is 0. Bit 2
    // also empties an existing file, even together with 4, as the row for flags 6 shows.
    const bool writable = (c.flags & 6) != 0;
    // Writing through a read-only handle delivers 0 bytes rather than an error value, and "hello"
    // stays as it was.
    EXPECT_EQ(JIF_Write(handle, "XY", 2), writable ? 2 : 0);
    EXPECT_EQ(JIF_Close(handle), 0);
    EXPECT_EQ(contents(path), c.after);
  }
}

TEST_F(FileTest, RootPrefixesStandForTheRootDirectory) {
  ASSERT_EQ(mkdir(dir_.file("sub").c_str(), 0755), 0);
  writeBytes(dir_.file("sub/a.txt"), "in the root");
  writeBytes(dir_.file("outside.txt"), "outside");
  JIF_SetRootDir((dir_.path() + "\\sub\\").c_str());
  for (const char* path : {"$ROOT$a.txt", "root:a.txt", "$ROOT$.\\a.txt"}) {
    JIF_FileHandle* const handle = open(path);
    EXPECT_EQ(readAt(handle, 0, 100), "in the root") << path;
    JIF_Close(handle);
  }
  // The third path enters x, leaves it again and then climbs one level above the root. The target
  // exists just outside the root, so these opens and deletions fail because of the climb and not
  // because a file is missing.
  for (const char* path : {"$ROOT$..\\outside.txt", "root:../outside.txt", "root:x/../../outside.txt"}) {
    EXPECT_EQ(JIF_Open(path, 0), JIF_INVALID_FILE) << path;
    EXPECT_EQ(JIF_DeleteFile(path), -1) << path;
  }
  EXPECT_TRUE(exists(dir_.file("outside.txt")));
  EXPECT_EQ(JIF_DeleteFile("root:a.txt"), 0);
  EXPECT_FALSE(exists(dir_.file("sub/a.txt")));
}

// With no root set the prefix is dropped and the rest is looked up from the working directory.
// That directory belongs to the whole process, so the former one is put back at the end.
TEST_F(FileTest, UnsetRootLeavesThePathRelative) {
  writeBytes(dir_.file("relative.txt"), "relative");
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(dir_.path().c_str()), 0);
  JIF_SetRootDir(nullptr);
  for (const char* path : {"$ROOT$relative.txt", "root:relative.txt"}) {
    JIF_FileHandle* const handle = JIF_Open(path, 0);
    ASSERT_NE(handle, JIF_INVALID_FILE) << path;
    EXPECT_EQ(readAt(handle, 0, 100), "relative");
    JIF_Close(handle);
  }
  ASSERT_EQ(chdir(previous), 0);
}

TEST_F(FileTest, NamesMissingInTheirExactFormFindTheFileIgnoringCase) {
  ASSERT_EQ(mkdir(dir_.file("Data").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(dir_.file("Data/Sub").c_str(), 0755), 0);
  const std::string stored = dir_.file("Data/Sub/File.TXT");
  writeBytes(stored, "content");

  JIF_FileHandle* reader = open(dir_.file("data\\SUB\\file.txt"));
  EXPECT_EQ(readAt(reader, 0, 100), "content");
  JIF_Close(reader);

  // Flags 4 create a file that is missing. If the search ignoring case did not come first, this
  // would make a second file named FILE.txt beside the stored one.
  JIF_FileHandle* const writer = open(dir_.file("DATA/sub/FILE.txt"), 4);
  EXPECT_EQ(JIF_Write(writer, "C", 1), 1);
  JIF_Close(writer);
  EXPECT_EQ(contents(stored), "Content");
  EXPECT_FALSE(exists(dir_.file("Data/Sub/FILE.txt")));

  // The folders are matched ignoring case, but the new file's own name matches nothing and is
  // stored as spelled in the call.
  JIF_FileHandle* const created = open(dir_.file("data/sub/New.Txt"), 2);
  JIF_Close(created);
  EXPECT_TRUE(exists(dir_.file("Data/Sub/New.Txt")));

  JIF_SetRootDir((dir_.path() + "/").c_str());
  reader = open("$ROOT$DATA\\Sub\\file.TXT");
  EXPECT_EQ(readAt(reader, 0, 100), "Content");
  JIF_Close(reader);
  EXPECT_EQ(JIF_Open(dir_.file("data/sub/missing.txt").c_str(), 0), JIF_INVALID_FILE);
}

TEST_F(FileTest, ASecondWriterIsRefusedAndEmptiesNothing) {
  const std::string path = dir_.file("locked.txt");
  JIF_FileHandle* const writer = open(path, 4);
  EXPECT_EQ(JIF_Write(writer, "keep", 4), 4);
  // Flags 2 empty the file on opening, so the refusal has to come before the emptying; otherwise
  // the first writer's "keep" would be lost. A reader is still let in while the writer has the
  // file.
  EXPECT_EQ(JIF_Open(path.c_str(), 2), JIF_INVALID_FILE);
  EXPECT_EQ(JIF_Open(path.c_str(), 4), JIF_INVALID_FILE);
  EXPECT_EQ(contents(path), "keep");
  JIF_FileHandle* const reader = open(path);
  EXPECT_EQ(readAt(reader, 0, 10), "keep");
  JIF_Close(reader);
  JIF_Close(writer);
  // The same open that was refused above succeeds once the writer has closed, and now it does
  // empty the file.
  JIF_FileHandle* const next = open(path, 2);
  JIF_Close(next);
  EXPECT_EQ(contents(path), "");
}

TEST_F(FileTest, FilesOf4GiBOrMoreAreRefused) {
  const std::string path = dir_.file("sparse.bin");
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  // The file is sparse, so its size of 2^32 bytes takes almost no disk space. That is one byte
  // more than the largest size a 32-bit offset can state.
  ASSERT_EQ(ftruncate(fd, 0x100000000), 0);
  EXPECT_EQ(JIF_Open(path.c_str(), 0), JIF_INVALID_FILE);
  EXPECT_EQ(JIF_Open(path.c_str(), 4), JIF_INVALID_FILE);

  // 0xFFFFFFFB is 5 bytes below 2^32. The limit is 0xFFFFFFFF, so of the 10 bytes written at the
  // end 4 fit, and of those written at 0xFFFFFFFD only 2 do.
  ASSERT_EQ(ftruncate(fd, 0xFFFFFFFB), 0);
  JIF_FileHandle* const handle = open(path, 4);
  EXPECT_EQ(JIF_FileSize(handle), 0xFFFFFFFBu);
  // The seek returns a signed 32-bit value, so this valid position arrives as -5 and has to be
  // cast back. It cannot be told from an error by its sign alone.
  EXPECT_EQ(static_cast<uint32_t>(JIF_LSeek(handle, 0, 2)), 0xFFFFFFFBu);
  EXPECT_EQ(JIF_Write(handle, "0123456789", 10), 4) << "a file never grows past 4 GiB - 1";
  EXPECT_EQ(JIF_Write(handle, "0123456789", 10), 0);
  EXPECT_EQ(JIF_WriteAt(handle, 0xFFFFFFFD, "0123456789", 10), 2);
  EXPECT_EQ(JIF_WriteAt(handle, 0xFFFFFFFF, "0123456789", 10), 0);
  EXPECT_EQ(JIF_FileSize(handle), 0xFFFFFFFFu);
  JIF_Close(handle);
  close(fd);
}

// Reads of files opened read only.

TEST_F(FileTest, ReadsGoInWholeBlocksAndDeliverTheBytesAsked) {
  const std::string path = patternFile("blocks.bin", 100000, 1);
  ReadWatch watch;
  // The counter runs on for the whole process, so tests compare it with an earlier value instead
  // of expecting a fixed number.
  const uint32_t readsBefore = JIF_SystemReadCount();
  JIF_FileHandle* const handle = open(path);
  EXPECT_EQ(JIF_LSeek(handle, 5, 0), 5);
  std::string bytes(10, '\0');
  EXPECT_EQ(JIF_Read(handle, bytes.data(), 10), 10);
  EXPECT_EQ(bytes, pattern(1, 5, 10));
  EXPECT_EQ(position(handle), 15);
  // Ten bytes at offset 5 cost one system read of the whole first block, which then stays in the
  // buffer for the next read.
  EXPECT_EQ(watch.reads(), (std::vector<ReadWatch::Read>{{0, kBlock}}));
  EXPECT_EQ(JIF_SystemReadCount() - readsBefore, 1u);

  // The rest of the first block comes from the buffer, the remainder from one read of the next block.
  bytes.assign(40000, '\0');
  // The handle stands at 15, so 32768 - 15 = 32753 bytes come from the buffered block and the
  // other 7247 from the block at 32768, which is again read whole.
  EXPECT_EQ(JIF_Read(handle, bytes.data(), 40000), 40000);
  EXPECT_EQ(bytes, pattern(1, 15, 40000));
  EXPECT_EQ(watch.reads(), (std::vector<ReadWatch::Read>{{0, kBlock}, {kBlock, kBlock}}));
  JIF_Close(handle);
}

TEST_F(FileTest, ReadsAtTheEndDeliverWhatIsLeft) {
  const std::string path = patternFile("end.bin", 40000, 2);
  JIF_FileHandle* const handle = open(path);
  // The three places lie exactly at the end, past the end but in the same last block, and in a
  // block that holds no byte of the file. Seeking there is allowed; reading gives 0 bytes and does
  // not move the handle.
  for (int32_t at : {40000, 40100, 70000}) {
    EXPECT_EQ(JIF_LSeek(handle, at, 0), at);
    char byte;
    EXPECT_EQ(JIF_Read(handle, &byte, 1), 0) << at;
    EXPECT_EQ(position(handle), at);
  }
  EXPECT_EQ(readAt(handle, 39990, 100), pattern(2, 39990, 10));
  EXPECT_EQ(position(handle), 40000);
  JIF_Close(handle);
}

TEST_F(FileTest, ANullBufferSkipsTheBytes) {
  const std::string path = patternFile("skip.bin", 1000, 3);
  JIF_FileHandle* const handle = open(path);
  JIF_LSeek(handle, 5, 0);
  // A null buffer copies nothing but counts and moves like a normal read, end of file included:
  // from 990 in a file of 1000 bytes, skipping 20 gives 10.
  EXPECT_EQ(JIF_Read(handle, nullptr, 20), 20);
  EXPECT_EQ(position(handle), 25);
  std::string bytes(4, '\0');
  EXPECT_EQ(JIF_Read(handle, bytes.data(), 4), 4);
  EXPECT_EQ(bytes, pattern(3, 25, 4));
  JIF_LSeek(handle, 990, 0);
  EXPECT_EQ(JIF_Read(handle, nullptr, 20), 10);
  EXPECT_EQ(position(handle), 1000);
  JIF_Close(handle);
}

TEST_F(FileTest, DuplicatesOfAReadOnlyFileKeepTheirOwnPositions) {
  const std::string path = patternFile("dup.bin", 1000, 4);
  JIF_FileHandle* const first = open(path);
  JIF_LSeek(first, 100, 0);
  // The duplicate starts where the first handle stands, at 100, and from then on the two move
  // apart: reading through one leaves the other where it was.
  JIF_FileHandle* const second = JIF_Dup(first);
  EXPECT_EQ(position(second), 100);
  std::string bytes(10, '\0');
  EXPECT_EQ(JIF_Read(first, bytes.data(), 10), 10);
  EXPECT_EQ(position(first), 110);
  EXPECT_EQ(position(second), 100);
  EXPECT_EQ(JIF_Read(second, bytes.data(), 10), 10);
  EXPECT_EQ(bytes, pattern(4, 100, 10));
  JIF_Close(first);
  EXPECT_EQ(readAt(second, 990, 10), pattern(4, 990, 10)) << "the file lives while a handle is left";
  JIF_Close(second);
}

TEST_F(FileTest, HandlesOfAWrittenFileShareTheSystemPosition) {
  const std::string path = dir_.file("shared.bin");
  JIF_FileHandle* const first = open(path, 4);
  EXPECT_EQ(JIF_Write(first, "0123456789", 10), 10);
  JIF_FileHandle* const second = JIF_Dup(first);
  EXPECT_EQ(position(second), 10);
  EXPECT_EQ(JIF_LSeek(first, 20, 0), 20);
  EXPECT_EQ(JIF_LSeek(first, 10, 1), 30);
  // This write lands at 30, where the two seeks put the system's position, and moves it to 31. The
  // "B" written through the other handle therefore follows at 31, although that handle counts its
  // own position from 10 to 11.
  EXPECT_EQ(JIF_Write(first, "A", 1), 1);
  EXPECT_EQ(JIF_Write(second, "B", 1), 1);
  EXPECT_EQ(position(second), 11) << "its own position counts, the system's is shared";
  // The file is now 32 bytes long, so 2 before the end is 30. The seek goes through the first
  // handle, yet the second then reads the "A" there.
  EXPECT_EQ(JIF_LSeek(first, -2, 2), 30);
  char byte = 0;
  EXPECT_EQ(JIF_Read(second, &byte, 1), 1);
  EXPECT_EQ(byte, 'A');
  EXPECT_EQ(JIF_LSeek(first, 0, 3), -1);
  JIF_Close(first);
  JIF_Close(second);
  EXPECT_EQ(contents(path), std::string("0123456789") + std::string(20, '\0') + "AB");
}

TEST_F(FileTest, ReadsAtAnOffsetLeaveAWrittenFilesPositionsAloneAndAReadOnlyOneAfterTheBytes) {
  const std::string path = patternFile("at.bin", 70000, 4);
  JIF_FileHandle* const written = open(path, 4);
  EXPECT_EQ(JIF_LSeek(written, 100, 0), 100);
  std::string bytes(5000, '\0');
  // On a file opened for writing, reading at an offset leaves the position at 100. The write
  // further down checks this at the system's level: its "x" must replace byte 100 and nothing
  // beside it.
  EXPECT_EQ(JIF_ReadAt(written, 60000, bytes.data(), 5000), 5000);
  EXPECT_EQ(bytes, pattern(4, 60000, 5000));
  EXPECT_EQ(JIF_ReadAt(written, 69990, bytes.data(), 100), 10);
  EXPECT_EQ(bytes.substr(0, 10), pattern(4, 69990, 10));
  EXPECT_EQ(JIF_ReadAt(written, 80000, bytes.data(), 1), 0);
  EXPECT_EQ(JIF_ReadAt(written, 0, bytes.data(), 0), 0);
  EXPECT_EQ(position(written), 100);
  EXPECT_EQ(JIF_Write(written, "x", 1), 1) << "at the system's position, which the reads left alone";
  JIF_Close(written);
  EXPECT_EQ(contents(path).substr(99, 3), pattern(4, 99, 1) + "x" + pattern(4, 101, 1));

  JIF_FileHandle* const readOnly = open(path);
  EXPECT_EQ(JIF_ReadAt(readOnly, 60000, bytes.data(), 5000), 5000);
  EXPECT_EQ(bytes, pattern(4, 60000, 5000));
  // On a read-only handle the same call acts like a seek followed by a read: 60000 + 5000 = 65000.
  EXPECT_EQ(position(readOnly), 65000);
  JIF_Close(readOnly);
}

TEST_F(FileTest, OtherTasksRunWhileAReadIsInFlight) {
  const std::string path = patternFile("inflight.bin", 5000, 5);
  ReadWatch watch;
  watch.closeGate();
  JIF_FileHandle* const handle = open(path);
  std::string bytes(100, '\0');
  bool readDone = false;
  int progressDuringRead = 0;
  std::function<void()> reader = [&] {
    JIF_Read(handle, bytes.data(), 100);
    readDone = true;
  };
  // Waits until the read is held at the gate, then takes three turns while it cannot finish. Since
  // this task opens the gate itself, a read that blocked the whole thread would leave the gate
  // closed and hang the test.
  std::function<void()> other = [&] {
    while (!watch.readReached(1)) JIF_YieldCoop();
    for (int step = 0; step < 3; ++step) {
      if (!readDone) ++progressDuringRead;
      JIF_YieldCoop();
    }
    watch.openGate();
  };
  const int readerTask = spawn(reader);
  const int otherTask = spawn(other);
  JIF_WaitTaskCoop(otherTask);
  JIF_WaitTaskCoop(readerTask);
  EXPECT_TRUE(readDone);
  EXPECT_EQ(progressDuringRead, 3);
  EXPECT_EQ(bytes, pattern(5, 0, 100));
  JIF_Close(handle);
}

TEST_F(FileTest, TheHostSleepsWhileEveryTaskWaitsForAReadAndWakesWithItsBytes) {
  const std::string path = patternFile("asleep.bin", 5000, 21);
  ReadWatch watch;
  watch.closeGate();
  JIF_FileHandle* const handle = open(path);
  // The opener has to be started before the read, because the read stops this thread until the
  // gate opens.
  GateOpener opener(watch, gettid());
  EXPECT_EQ(readAt(handle, 1000, 100), pattern(21, 1000, 100));
  EXPECT_TRUE(opener.sawHostAsleep()) << "the scheduler spun instead of sleeping";
  JIF_Close(handle);
}

TEST_F(FileTest, AReaderOfHigherPriorityHoldsOtherTasksOffUntilItsReadEnds) {
  const std::string path = patternFile("priority.bin", 5000, 22);
  ReadWatch watch;
  watch.closeGate();
  JIF_FileHandle* const handle = open(path);
  std::string bytes(100, '\0');
  bool readDone = false;
  bool otherRanDuringRead = false;
  // Runs once and notes whether the read was still unfinished at that moment, which would mean the
  // scheduler let it in ahead of the reader of higher priority.
  std::function<void()> other = [&] { otherRanDuringRead = !readDone; };
  std::function<void()> reader = [&] {
    JIF_Read(handle, bytes.data(), 100);
    readDone = true;
  };
  const int otherTask = spawn(other);
  const int readerTask = spawn(reader);
  // No task can open the gate here: the reader waits behind it and the other task is to be held
  // off. A separate thread has to do it.
  GateOpener opener(watch, gettid());
  EXPECT_EQ(JIF_SetTaskPriority(readerTask, 4), 0);
  JIF_WaitTaskCoop(readerTask);
  JIF_WaitTaskCoop(otherTask);
  EXPECT_TRUE(opener.sawHostAsleep());
  EXPECT_TRUE(readDone);
  EXPECT_FALSE(otherRanDuringRead);
  EXPECT_EQ(bytes, pattern(22, 0, 100));
  JIF_Close(handle);
}

TEST_F(FileTest, TasksReadingTheirOwnFilesAtOnceGetTheirBytes) {
  constexpr int kReaders = 3;
  constexpr uint32_t kSize = 400000;
  std::vector<JIF_FileHandle*> handles;
  for (int seed = 0; seed < kReaders; ++seed) {
    handles.push_back(open(patternFile("many" + std::to_string(seed) + ".bin", kSize, 30 + seed)));
  }
  int wrong = 0;
  int reads = 0;
  std::vector<std::function<void()>> bodies;
  for (int reader = 0; reader < kReaders; ++reader) {
    bodies.emplace_back([&, reader] {
      std::mt19937 random(static_cast<uint32_t>(reader));
      for (int step = 0; step < 200; ++step) {
        // The offset is at most 394999 and the count at most 5000, so a read ends by 399999 and
        // stays inside the 400000 bytes. Its full length is therefore expected. The generator is
        // seeded with the reader's number, which makes a run repeatable.
        const uint32_t offset = random() % (kSize - 5000);
        const uint32_t count = 1 + random() % 5000;
        if (readAt(handles[reader], offset, count) != pattern(30 + reader, offset, count)) ++wrong;
        ++reads;
        if (random() % 3 == 0) JIF_YieldCoop();
      }
    });
  }
  std::vector<int> tasks;
  // The tasks keep the addresses of the vector's elements, so they are spawned after the vector is
  // complete; adding another body later could move them.
  for (std::function<void()>& body : bodies) tasks.push_back(spawn(body));
  for (int task : tasks) JIF_WaitTaskCoop(task);
  EXPECT_EQ(reads, kReaders * 200);
  EXPECT_EQ(wrong, 0);
  for (JIF_FileHandle* handle : handles) JIF_Close(handle);
}

// Pre-reads.

TEST_F(FileTest, ACompletedPreReadServesReadsWithoutSystemReads) {
  const std::string path = patternFile("preread.bin", 200000, 6);
  ReadWatch watch;
  JIF_FileHandle* const handle = open(path);
  EXPECT_EQ(JIF_PreRead(handle, 0, 65536), handle);
  // With 1 as the second argument the call waits for the pre-read to end; with 0 it just reports.
  // The result is 1 while the pre-read is under way, 0 when nothing is pending and -1 when it
  // failed.
  EXPECT_EQ(JIF_PreReadStatus(handle, 1), 0);
  EXPECT_EQ(watch.reads(), (std::vector<ReadWatch::Read>{{0, 65536}}));
  const uint32_t readsBefore = JIF_SystemReadCount();
  EXPECT_EQ(readAt(handle, 40000, 100), pattern(6, 40000, 100));
  EXPECT_EQ(position(handle), 40100);
  EXPECT_EQ(JIF_SystemReadCount(), readsBefore);
  JIF_Close(handle);
}

// Bytes a pre-read brought in are taken whole or not at all, without reading the file or moving the handle.
TEST_F(FileTest, AReadOfPreReadBytesTakesOnlyWhatAPreReadHolds) {
  const std::string path = patternFile("taken.bin", 200000, 8);
  JIF_FileHandle* const handle = open(path);
  EXPECT_EQ(JIF_ReadPreRead(handle, 100, nullptr, 0), 0);
  std::string bytes(100, '\0');
  EXPECT_EQ(JIF_ReadPreRead(handle, 100, bytes.data(), 100), 0) << "nothing is pre-read yet";
  JIF_PreRead(handle, 0, 65536);
  EXPECT_EQ(JIF_PreReadStatus(handle, 1), 0);
  // Puts the handle at a place of its own, so that the check at the end can show that taking
  // pre-read bytes did not move it.
  JIF_LSeek(handle, 7, 0);
  const uint32_t readsBefore = JIF_SystemReadCount();
  EXPECT_EQ(JIF_ReadPreRead(handle, 40000, bytes.data(), 100), 100);
  EXPECT_EQ(bytes, pattern(8, 40000, 100));
  // The pre-read holds bytes 0 to 65535. This range runs to 65599, and the 36 bytes that are there
  // are not delivered as a part.
  EXPECT_EQ(JIF_ReadPreRead(handle, 65500, bytes.data(), 100), 0) << "partly past the pre-read";
  EXPECT_EQ(JIF_ReadPreRead(handle, 70000, bytes.data(), 100), 0);
  EXPECT_EQ(JIF_SystemReadCount(), readsBefore);
  EXPECT_EQ(position(handle), 7);
  JIF_Close(handle);
}

TEST_F(FileTest, APreReadReadsOnlyWhatIsNotCachedYet) {
  const std::string path = patternFile("more.bin", 200000, 7);
  ReadWatch watch;
  JIF_FileHandle* const handle = open(path);
  JIF_PreRead(handle, 0, 65536);
  EXPECT_EQ(JIF_PreReadStatus(handle, 1), 0);
  JIF_PreRead(handle, 0, 131072);
  EXPECT_EQ(JIF_PreReadStatus(handle, 1), 0);
  // The second request covers 0 to 131071, but its first half is cached, so the read starts at
  // 65536 and fetches only the rest.
  EXPECT_EQ(watch.reads(), (std::vector<ReadWatch::Read>{{0, 65536}, {65536, 65536}}));
  const uint32_t readsBefore = JIF_SystemReadCount();
  // This range crosses 65536, where the two system reads meet, and so checks that their bytes lie
  // joined in the cache.
  EXPECT_EQ(readAt(handle, 60000, 10000), pattern(7, 60000, 10000));
  EXPECT_EQ(readAt(handle, 0, 131072), pattern(7, 0, 131072));
  EXPECT_EQ(JIF_SystemReadCount(), readsBefore);
  JIF_Close(handle);
}

TEST_F(FileTest, ACachedRangeEndingInsideABlockIsReadAgainFromTheBlockStart) {
  const std::string path = patternFile("grown.bin", 40000, 8);
  ReadWatch watch;
  JIF_FileHandle* const handle = open(path);
  // The request is rounded up to 65536 bytes, of which the file can deliver 40000. The cached
  // range thus ends inside the second block.
  JIF_PreRead(handle, 0, 40000);
  EXPECT_EQ(JIF_PreReadStatus(handle, 1), 0);
  writeBytes(path, pattern(8, 40000, 60000), true);
  JIF_PreRead(handle, 0, 65536);
  EXPECT_EQ(JIF_PreReadStatus(handle, 1), 0);
  // The cached bytes end at 40000, in the block that starts at 32768. The second pre-read goes
  // back to that start and reads the whole block again instead of going on from the odd offset.
  EXPECT_EQ(watch.reads(), (std::vector<ReadWatch::Read>{{0, 65536}, {kBlock, kBlock}}));
  const uint32_t readsBefore = JIF_SystemReadCount();
  EXPECT_EQ(readAt(handle, 0, 65536), pattern(8, 0, 65536));
  EXPECT_EQ(JIF_SystemReadCount(), readsBefore);
  JIF_Close(handle);
}

TEST_F(FileTest, APreReadBringsInAtMostHalfTheCache) {
  EXPECT_EQ(JIF_FileCacheSize(), 0x200000u);
  const std::string large = patternFile("large.bin", 3 * kHalfCache / 2, 9);
  const std::string other = patternFile("other.bin", kHalfCache / 2, 10);
  ReadWatch watch;
  JIF_FileHandle* const first = open(large);
  JIF_FileHandle* const second = open(other);
  // Asks for 1.5 MiB, which is cut to 1 MiB. The pre-read still ends with status 0, so the
  // shortening is not reported as an error.
  JIF_PreRead(first, 0, 3 * kHalfCache / 2);
  EXPECT_EQ(JIF_PreReadStatus(first, 1), 0);
  EXPECT_EQ(watch.reads(), (std::vector<ReadWatch::Read>{{0, kHalfCache}}));
  JIF_PreRead(second, 0, kHalfCache / 2);
  EXPECT_EQ(JIF_PreReadStatus(second, 1), 0);

  uint32_t readsBefore = JIF_SystemReadCount();
  EXPECT_EQ(readAt(first, 0, kHalfCache), pattern(9, 0, kHalfCache));
  EXPECT_EQ(readAt(second, 0, kHalfCache / 2), pattern(10, 0, kHalfCache / 2));
  EXPECT_EQ(JIF_SystemReadCount(), readsBefore) << "both stay cached: each lies in its own half";
  // Half of these 100 bytes lie before the cap and come from the cache; the other 50 lie past it
  // and cost one system read.
  EXPECT_EQ(readAt(first, kHalfCache - 50, 100), pattern(9, kHalfCache - 50, 100));
  EXPECT_EQ(JIF_SystemReadCount(), readsBefore + 1) << "what lies past the cap is read when asked";
  EXPECT_EQ(readAt(first, kHalfCache + 200000, 100), pattern(9, kHalfCache + 200000, 100));
  JIF_Close(first);
  JIF_Close(second);
}

TEST_F(FileTest, APreReadWaitsForAReadInFlightInThePlaceItTakes) {
  // 768 KiB: one such range fits into a 1 MiB half of the cache, but two together need 1.5 MiB and
  // do not.
  constexpr uint32_t kSize = 3 * kHalfCache / 4;
  const std::string paths[3] = {patternFile("a.bin", kSize, 11), patternFile("b.bin", kSize, 12),
                                patternFile("c.bin", kSize, 13)};
  JIF_FileHandle* handles[3];
  for (int i = 0; i < 3; ++i) handles[i] = open(paths[i]);
  {
    ReadWatch watch;
    watch.closeGate();
    // The first and third pre-reads share a half, and the third cannot fit after the first.
    JIF_PreRead(handles[0], 0, kSize);
    watch.waitForReads(1);
    JIF_PreRead(handles[1], 0, kSize);
    bool thirdStarted = false;
    std::function<void()> third = [&] {
      JIF_PreRead(handles[2], 0, kSize);
      thirdStarted = true;
    };
    // The third pre-read runs in a task of its own because it has to wait, while this thread must
    // go on to open the gate. The five yields give it turns in which it could wrongly start.
    const int task = spawn(third);
    for (int i = 0; i < 5; ++i) JIF_YieldCoop();
    EXPECT_FALSE(thirdStarted) << "it waits while the first read still fills its place";
    watch.openGate();
    JIF_WaitTaskCoop(task);
    EXPECT_TRUE(thirdStarted);
    // Waits for the remaining pre-reads while the watch still exists, so that no read is left for
    // the part below to wait for.
    for (JIF_FileHandle* handle : handles) EXPECT_EQ(JIF_PreReadStatus(handle, 1), 0);
  }
  const uint32_t readsBefore = JIF_SystemReadCount();
  EXPECT_EQ(readAt(handles[2], 0, kSize), pattern(13, 0, kSize));
  EXPECT_EQ(readAt(handles[1], 0, kSize), pattern(12, 0, kSize));
  EXPECT_EQ(JIF_SystemReadCount(), readsBefore);
  EXPECT_EQ(readAt(handles[0], 0, kSize), pattern(11, 0, kSize)) << "its place was taken: it is read again";
  for (JIF_FileHandle* handle : handles) JIF_Close(handle);
}

TEST_F(FileTest, ClosingAPreReadCancelsAReadNotBegunYet) {
  const std::string first = patternFile("held.bin", 100000, 14);
  const std::string second = patternFile("queued.bin", 100000, 15);
  ReadWatch watch;
  watch.closeGate();
  JIF_FileHandle* const held = open(first);
  JIF_FileHandle* const queued = open(second);
  JIF_PreRead(held, 0, 65536);
  watch.waitForReads(1);
  // The held read has reached the hook but is not counted yet, so it is the one that makes up the
  // + 1 below. The worker is busy with it, which keeps the next pre-read in the queue.
  const uint32_t readsBefore = JIF_SystemReadCount();
  JIF_PreRead(queued, 0, 65536);
  EXPECT_EQ(JIF_PreReadStatus(queued, 0), 1);
  JIF_ClosePreRead(queued);
  // A cancelled pre-read reports 0, like one that is done, and not an error. The handle stays
  // usable, and a later read fetches its bytes from the file.
  EXPECT_EQ(JIF_PreReadStatus(queued, 0), 0);
  EXPECT_EQ(JIF_PreReadStatus(held, 0), 1);
  watch.openGate();
  EXPECT_EQ(JIF_PreReadStatus(held, 1), 0);
  EXPECT_EQ(JIF_SystemReadCount(), readsBefore + 1) << "only the held read ran";
  EXPECT_EQ(watch.reads().size(), 1u);
  EXPECT_EQ(readAt(queued, 1000, 100), pattern(15, 1000, 100));
  JIF_Close(held);
  JIF_Close(queued);
}

TEST_F(FileTest, ClosingAFileEndsItsPreRead) {
  const std::string path = patternFile("closed.bin", 300000, 16);
  for (int round = 0; round < 3; ++round) {
    JIF_FileHandle* const handle = open(path);
    JIF_PreRead(handle, 1000, 250000);
    // Closes at once, without waiting for the pre-read, so the close may meet it queued, under way
    // or finished. The fresh handle afterwards must still get the right bytes from the same range.
    EXPECT_EQ(JIF_Close(handle), 0);
  }
  JIF_FileHandle* const handle = open(path);
  EXPECT_EQ(readAt(handle, 250000, 100), pattern(16, 250000, 100));
  JIF_Close(handle);
}

TEST_F(FileTest, AFailedReadDeliversNothing) {
  // The process's own memory is unmapped at address 0: reading it there fails.
  JIF_FileHandle* const handle = open("/proc/self/mem");
  JIF_PreRead(handle, 0, 100);
  // The pre-read's status tells a failure apart with -1. A plain read does not: it gives 0 bytes,
  // just as at the end of a file, and leaves the handle at 10.
  EXPECT_EQ(JIF_PreReadStatus(handle, 1), -1);
  char byte;
  EXPECT_EQ(readAt(handle, 10, 1), "");
  EXPECT_EQ(JIF_Read(handle, &byte, 1), 0);
  EXPECT_EQ(position(handle), 10);
  JIF_Close(handle);
}

TEST_F(FileTest, APreReadOfAWrittenFileLeavesItsPositionAlone) {
  const std::string path = patternFile("written.bin", 100, 17);
  JIF_FileHandle* const handle = open(path, 4);
  // A pre-read sets the handle to its offset, here 10. On a written file the five bytes are read
  // at once without moving it further, so the "X" lands at 10 and not at 15.
  EXPECT_EQ(JIF_PreRead(handle, 10, 5), handle);
  EXPECT_EQ(JIF_PreReadStatus(handle, 0), 0) << "a written file reads at once";
  EXPECT_EQ(JIF_Write(handle, "X", 1), 1);
  EXPECT_EQ(position(handle), 11);
  JIF_Close(handle);
  EXPECT_EQ(contents(path)[10], 'X');
}

// Two handles of one file take random pre-reads, reads and seeks; each must read what a plain file would give at
// its position. Pre-reads overlap, repeat, reach past the end, and are read while in flight or after they ended.
class RandomPreReads {
public:
  // More than one pre-read may bring in, and 1234 bytes into a last block, so the walk meets both
  // the cap and a file end that is not on a block boundary.
  static constexpr uint32_t kSize = 3 * kHalfCache / 2 + 1234;

  // Takes over the handle and closes it together with its duplicate. The bytes are kept by
  // reference, so the string has to outlive this object.
  RandomPreReads(JIF_FileHandle* handle, const std::string& bytes) : bytes_(bytes) {
    readers_[0].handle = handle;
    readers_[1].handle = JIF_Dup(handle);
  }
  ~RandomPreReads() {
    for (Reader& reader : readers_) JIF_Close(reader.handle);
  }

  // Makes one random move with one of the two handles. An assertion that fails in it ends just
  // that move, so the caller has to check for a fatal failure before the next step.
  void step() {
    Reader& reader = readers_[below(2)];
    history_ += &reader == &readers_[0] ? "first " : "second ";
    switch (below(4)) {
      case 0: return preRead(reader);
      case 1: return read(reader);
      case 2: return seek(reader);
      default: return wait(reader);
    }
  }

private:
  struct Reader {
    JIF_FileHandle* handle;
    uint32_t position;
  };

  uint32_t below(uint32_t limit) { return static_cast<uint32_t>(random_() % limit); }
  uint32_t length() {
    // First picks a scale, then a length below it, so short reads are as frequent as huge ones.
    // The scale 1 gives a length of 0, and the last one passes the 1 MiB cap of a pre-read by up
    // to almost a block.
    const uint32_t limits[] = {1, 2000, 100000, kHalfCache + kBlock};
    return below(limits[below(4)]);
  }
  // Mostly near the last pre-read, so that pre-reads overlap and repeat.
  uint32_t preReadOffset() {
    if (below(3) == 0) return below(kSize + kBlock);
    // Stays within a block on either side of the last offset: after 50000 the choice runs from
    // 17232 to 82767. Near the start of the file the subtraction would wrap below zero, so the
    // offset is taken from the first block instead.
    return lastPreRead_ > kBlock ? lastPreRead_ - kBlock + below(2 * kBlock) : below(kBlock);
  }

  void preRead(Reader& reader) {
    const uint32_t offset = preReadOffset();
    const uint32_t count = length();
    history_ += "pre-reads " + std::to_string(count) + " at " + std::to_string(offset) + "\n";
    ASSERT_EQ(JIF_PreRead(reader.handle, offset, count), reader.handle);
    // A pre-read moves its handle to the offset, so the expected position follows. The other
    // handle's position stays as it was.
    reader.position = lastPreRead_ = offset;
    ASSERT_EQ(position(reader.handle), static_cast<int32_t>(offset)) << history_;
  }
  void read(Reader& reader) {
    const uint32_t count = length();
    history_ += "reads " + std::to_string(count) + " at " + std::to_string(reader.position) + "\n";
    // The position may lie past the end, and substr throws for a start beyond the string's length.
    // Capped at kSize it gives an empty string, which matches a read that delivers 0 bytes.
    const uint32_t from = reader.position < kSize ? reader.position : kSize;
    const std::string wanted = bytes_.substr(from, count);
    std::string got(count, '\0');
    const int32_t delivered = JIF_Read(reader.handle, got.data(), static_cast<int32_t>(count));
    ASSERT_EQ(delivered, static_cast<int32_t>(wanted.size())) << history_;
    got.resize(wanted.size());
    ASSERT_TRUE(got == wanted) << history_;
    reader.position += static_cast<uint32_t>(delivered);
    ASSERT_EQ(position(reader.handle), static_cast<int32_t>(reader.position)) << history_;
  }
  void seek(Reader& reader) {
    reader.position = below(kSize + kBlock);
    history_ += "seeks to " + std::to_string(reader.position) + "\n";
    ASSERT_EQ(JIF_LSeek(reader.handle, static_cast<int32_t>(reader.position), 0),
              static_cast<int32_t>(reader.position));
  }
  void wait(Reader& reader) {
    history_ += "waits for its pre-read\n";
    ASSERT_EQ(JIF_PreReadStatus(reader.handle, 1), 0) << history_;
  }

  const std::string& bytes_;
  Reader readers_[2] = {};
  // The fixed seed makes the walk repeat the same steps on each run.
  std::mt19937 random_{20};
  uint32_t lastPreRead_ = 0;
  // The steps so far in words, printed by the failing assertions so that the sequence leading to a
  // wrong byte can be followed.
  std::string history_;
};

TEST_F(FileTest, ReadsAfterPreReadsDeliverTheBytesAtTheHandlesPosition) {
  const std::string bytes = pattern(20, 0, RandomPreReads::kSize);
  writeBytes(dir_.file("random.bin"), bytes);
  RandomPreReads reads(open(dir_.file("random.bin")), bytes);
  // Stops at the first fatal failure, because the expected positions may no longer match the
  // handles after it.
  for (int step = 0; step < 600 && !HasFatalFailure(); ++step) reads.step();
}

// Forked children.

constexpr char kForkFileVariable[] = "JSYS_TEST_FORK_FILE";
constexpr uint32_t kForkFileSize = 200000;
constexpr int kForkSeed = 19;

// What a forked child checks, in order: the read the parent had in flight on the handle ends, the handle
// reads, and a file the child opens reads. Its exit code is the number of the first check that fails, else 0.
int childReads(const char* path, JIF_FileHandle* inherited) {
  // A child that hangs is ended, so that the test fails instead of stalling.
  alarm(60);
  if (JIF_PreReadStatus(inherited, 1) != 0) return 1;
  // These bytes lie inside the range 90000 to 109999 that the parent is pre-reading in the third
  // round, so the child needs the very read it inherited half done.
  if (readAt(inherited, 100000, 5000) != pattern(kForkSeed, 100000, 5000)) return 2;
  JIF_FileHandle* const own = JIF_Open(path, 0);
  if (own == JIF_INVALID_FILE) return 3;
  const bool ownRead = readAt(own, 150000, 40000) == pattern(kForkSeed, 150000, 40000);
  JIF_Close(own);
  return ownRead ? 0 : 4;
}

void expectAForkedChildReads(const char* path, JIF_FileHandle* inherited) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // _exit ends the child without running exit handlers or flushing output copied from the parent,
  // and keeps it from going on with the parent's tests.
  if (child == 0) _exit(childReads(path, inherited));
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A child ended by its alarm shows up here as ended by a signal, which sets a hang apart from a
  // check that failed.
  ASSERT_TRUE(WIFEXITED(status)) << "the child was ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the number of the child's check that failed";
}

// Run in a fresh process, whose worker has not started yet, by FileTest.AForkedChildReads.
TEST(FileForkChild, ReadsBeforeAndAfterTheParentsFirstRead) {
  const char* const path = getenv(kForkFileVariable);
  if (!path) GTEST_SKIP() << "run by FileTest.AForkedChildReads";
  // Confirms that nothing has been read in this process yet; otherwise the first round below would
  // not cover a fork before the parent's first read.
  ASSERT_EQ(JIF_SystemReadCount(), 0u);
  JIF_FileHandle* const handle = JIF_Open(path, 0);
  ASSERT_NE(handle, JIF_INVALID_FILE);
  {
    SCOPED_TRACE("before the parent's first read");
    expectAForkedChildReads(path, handle);
  }
  EXPECT_EQ(readAt(handle, 0, 1000), pattern(kForkSeed, 0, 1000));
  {
    SCOPED_TRACE("after the parent's first read");
    expectAForkedChildReads(path, handle);
  }
  {
    SCOPED_TRACE("while the parent's worker reads for the handle");
    ReadWatch watch;
    watch.closeGate();
    JIF_PreRead(handle, 90000, 20000);
    // The fork has to happen while the read is under way. It copies just the calling thread, so in
    // the child the worker that holds the read does not exist and cannot finish it.
    watch.waitForReads(1);
    expectAForkedChildReads(path, handle);
    watch.openGate();
    EXPECT_EQ(JIF_PreReadStatus(handle, 1), 0);
  }
  EXPECT_EQ(readAt(handle, 100000, 5000), pattern(kForkSeed, 100000, 5000));
  JIF_Close(handle);
}

TEST_F(FileTest, AForkedChildReads) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the thread sanitizer ends a forked child of a threaded process when it starts a thread";
#endif
  const std::string path = patternFile("forked.bin", kForkFileSize, kForkSeed);
  // Starts the skipped test in a new process and hands it the file's path in the environment.
  // Running it here would not do, as other tests may already have started the worker.
  EXPECT_EQ(JkitTesting::runTestsInChild("FileForkChild.*", {std::string(kForkFileVariable) + "=" + path}), 0);
}

// The smaller services.

TEST_F(FileTest, SizeTimeAndFlush) {
  const std::string path = patternFile("facts.bin", 12345, 18);
  JIF_FileHandle* const handle = open(path);
  EXPECT_EQ(JIF_FileSize(handle), 12345u);
  // The time compares directly with time(), so it counts seconds since 1970, unlike the tick
  // counts of a directory entry. The wide tolerance absorbs slow runs and coarse file times.
  EXPECT_NEAR(JIF_LastModifyTime(handle), static_cast<double>(time(nullptr)), 120.0);
  JIF_Close(handle);
  JIF_FileHandle* const writer = open(path, 4);
  EXPECT_EQ(JIF_Flush(writer), 0);
  JIF_Close(writer);
  EXPECT_EQ(JIF_Close(nullptr), 0);
}

TEST_F(FileTest, CopyReplacesTheTargetButNeverItsOwnSource) {
  const std::string source = dir_.file("source.txt");
  const std::string target = dir_.file("target.txt");
  writeBytes(source, "the source");
  writeBytes(target, "an older and longer target");
  // The old target is longer than the source, so the check that follows also shows that no tail of
  // it is left.
  EXPECT_EQ(JIF_CopyFile(source.c_str(), target.c_str()), 0);
  EXPECT_EQ(contents(target), "the source");
  EXPECT_EQ(JIF_CopyFile(dir_.file("SOURCE.TXT").c_str(), dir_.file("fresh.txt").c_str()), 0);
  EXPECT_EQ(contents(dir_.file("fresh.txt")), "the source");
  // Opening the target empties it, so copying a file onto itself has to be refused before that, or
  // the source would be lost.
  EXPECT_EQ(JIF_CopyFile(source.c_str(), source.c_str()), -1);
  EXPECT_EQ(contents(source), "the source");
  EXPECT_EQ(JIF_CopyFile(dir_.file("missing.txt").c_str(), target.c_str()), -1);
  JIF_FileHandle* const writer = open(target, 4);
  // The refused copy must not touch the target; its content is compared once the writer has
  // closed. The same comparison covers the failed copy from a missing source above.
  EXPECT_EQ(JIF_CopyFile(source.c_str(), target.c_str()), -1) << "another writer has the target";
  JIF_Close(writer);
  EXPECT_EQ(contents(target), "the source");
}

TEST_F(FileTest, DeleteAndDiskInfo) {
  const std::string path = dir_.file("gone.txt");
  writeBytes(path, "x");
  EXPECT_EQ(JIF_DeleteFile(path.c_str()), 0);
  EXPECT_FALSE(exists(path));
  EXPECT_EQ(JIF_DeleteFile(path.c_str()), -1);

  JIF_DiskSpace space{};
  EXPECT_EQ(JIF_DiskInfo(dir_.path().c_str(), &space), 0);
  EXPECT_GT(space.bytesPerSector, 0u);
  // A cluster consists of whole sectors, so its size divides without a remainder. The sector size
  // is checked first, as the division needs it to be nonzero.
  EXPECT_EQ(space.bytesPerCluster % space.bytesPerSector, 0u);
  EXPECT_GT(space.totalClusters, 0u);
  EXPECT_LE(space.freeClusters, space.totalClusters);
  EXPECT_EQ(JIF_DiskInfo("/nonexistent/disk/of/the/kit", &space), -1);
}

}  // namespace
