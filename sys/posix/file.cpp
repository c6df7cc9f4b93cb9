// Files over POSIX descriptors. A file opened read only is overlapped: its reads go in whole blocks through the
// file's read buffer and the read cache, on the I/O worker thread, while the reading task yields. A file opened
// for writing is synchronous: plain reads and writes at the descriptor's position, with no cache.
#include "jsys/file.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <new>

#include "common/coop_reads.h"
#include "common/read_cache.h"
#include "jsys/coop.h"
#include "jsys/file_test_hooks.h"
#include "posix/async_read.h"
#include "posix/case_folded_path.h"
#include "posix/host_path.h"
#include "posix/system_facts.h"

namespace jsys {

constexpr uint32_t kBlockSize = 32768;
// A position no real position equals: files stay below 4 GiB.
constexpr uint32_t kNoPosition = 0xFFFFFFFF;
// Files reach at most this size; larger ones are refused at open.
constexpr uint64_t kLargestFile = 0xFFFFFFFF;
// The tests' watch on writes; null in use.
JIF_WriteHook writeHook = nullptr;
void* writeHookData = nullptr;
// The tests' watch on read calls; null in use.
JIF_ReadCallHook readCallHook = nullptr;
void* readCallHookData = nullptr;
// The tests' watch on flushes; null in use.
JIF_FlushHook flushHook = nullptr;
void* flushHookData = nullptr;
constexpr int kEmptyFlag = 2;
constexpr int kKeepFlag = 4;
constexpr uint32_t kBytesPerSector = 512;
constexpr uint32_t kCopyChunk = 65536;

// One opened file, shared by its handles. Its event serialises the file's reads.
class FileObject final : public ReadHost {
public:
  // Null when out of memory.
  static FileObject* create(int fd, bool synchronous);
  void destroy();
  void acquire() override;
  void release() override;

  int fd;
  int references;
  bool preReadPending;
  bool synchronous;
  // The bytes found cached at the start of the current pre-read.
  uint32_t skip;
  int event;
  JIF_ReadBuffer buffer;
};

namespace {

// The number of files taken by a reader; while it is not 0 every poll of the tasks delivers finished reads.
int busyFiles = 0;
bool pollCallbackAdded = false;

int deliverWhileFilesBusy(void*) {
  if (busyFiles != 0) deliverFinishedReads();
  return 0;
}

uint32_t blockStart(uint32_t offset) { return offset & ~(kBlockSize - 1); }

uint64_t wholeBlocks(uint64_t size) { return (size + kBlockSize - 1) & ~uint64_t{kBlockSize - 1}; }

}  // namespace

FileObject* FileObject::create(int fd, bool synchronous) {
  void* const memory = malloc(sizeof(FileObject));
  if (!memory) return nullptr;
  const int event = JIF_CreateEventCoop(0, 1);
  if (event < 0) {
    free(memory);
    return nullptr;
  }
  FileObject* const file = new (memory) FileObject();
  file->fd = fd;
  file->references = 0;
  file->preReadPending = false;
  file->synchronous = synchronous;
  file->skip = 0;
  file->event = event;
  file->buffer.init(file);
  return file;
}

void FileObject::destroy() {
  JIF_DestroyEventCoop(event);
  buffer.destroy();
  close(fd);
  free(this);
}

void FileObject::acquire() {
  JIF_WaitEventCoop(event);
  ++busyFiles;
  if (!pollCallbackAdded) {
    addReadPollCallback(&deliverWhileFilesBusy, nullptr);
    pollCallbackAdded = true;
  }
}

void FileObject::release() {
  --busyFiles;
  JIF_SetEventCoop(event);
}

}  // namespace jsys

struct JIF_FileHandle {
  jsys::FileObject* file;
  uint32_t position;
  // The handle's read; its offset is the block-aligned file offset the read starts from.
  jsys::AsyncRead read;
  // The handle's last read has ended.
  bool done;
};

namespace jsys {
namespace {

// Ends the handle's read of `bytes` bytes (-1 when it failed). The buffer's data start where the bytes found
// cached by a pre-read start.
void completeRead(JIF_FileHandle* handle, int32_t bytes) {
  FileObject* const file = handle->file;
  handle->done = true;
  const uint32_t skip = file->skip;
  const int32_t cached = static_cast<int32_t>(skip);
  const int32_t valid = bytes >= 0 ? bytes + cached : (cached > 0 ? cached : -1);
  file->buffer.finishRead(handle->read.offset - skip, valid);
  file->skip = 0;
  if (file->preReadPending) {
    file->preReadPending = false;
    file->release();
  }
  noteReadEnded();
}

void readEnded(AsyncRead* read) { completeRead(static_cast<JIF_FileHandle*>(read->owner), read->result); }

JIF_FileHandle* newHandle(FileObject* file) {
  JIF_FileHandle* const handle = static_cast<JIF_FileHandle*>(calloc(1, sizeof(JIF_FileHandle)));
  if (!handle) return nullptr;
  handle->file = file;
  handle->done = true;
  handle->read.fd = file->fd;
  handle->read.complete = &readEnded;
  handle->read.owner = handle;
  ++file->references;
  return handle;
}

void prepareRead(JIF_FileHandle* handle, uint32_t offset, unsigned char* destination, uint32_t size) {
  handle->read.offset = offset;
  handle->read.destination = destination;
  handle->read.size = size;
}

bool startRead(JIF_FileHandle* handle, uint32_t offset, unsigned char* destination, uint32_t size) {
  prepareRead(handle, offset, destination, size);
  return startAsyncRead(&handle->read);
}

// For a read whose caller waits for it: the worker begins it only once other tasks run.
bool queueRead(JIF_FileHandle* handle, uint32_t offset, unsigned char* destination, uint32_t size) {
  prepareRead(handle, offset, destination, size);
  return queueAsyncRead(&handle->read);
}

// Creates a missing file with its name as given, in its folder found case-insensitively when need be.
int openCreating(const char* host, int access, mode_t mode) {
  const int fd = open(host, access | O_CREAT, mode);
  if (fd >= 0 || errno != ENOENT) return fd;
  char folded[PATH_MAX];
  if (!foldPathCase(host, FoldedComponents::FoldersOnly, folded, sizeof folded)) return -1;
  return open(folded, access | O_CREAT, mode);
}

int openHostFile(const char* host, int flags) {
  const bool writing = (flags & (kEmptyFlag | kKeepFlag)) != 0;
  const int access = (writing ? O_RDWR : O_RDONLY) | O_CLOEXEC;
  if (flags & kEmptyFlag) return openCreating(host, access, 0666);
  const int fd = open(host, access);
  if (fd >= 0 || errno != ENOENT) return fd;
  char folded[PATH_MAX];
  if (foldPathCase(host, FoldedComponents::All, folded, sizeof folded)) return open(folded, access);
  return writing ? openCreating(host, access, 0666) : -1;
}

// A writer locks the file against other writers before it empties it; directories and files of 4 GiB or more
// are refused.
bool readyForUse(int fd, int flags) {
  if ((flags & (kEmptyFlag | kKeepFlag)) && flock(fd, LOCK_EX | LOCK_NB) != 0) return false;
  if ((flags & kEmptyFlag) && ftruncate(fd, 0) != 0) return false;
  struct stat facts;
  return fstat(fd, &facts) == 0 && !S_ISDIR(facts.st_mode) && static_cast<uint64_t>(facts.st_size) <= kLargestFile;
}

uint32_t fileSize(int fd) {
  struct stat facts;
  return fstat(fd, &facts) == 0 ? static_cast<uint32_t>(facts.st_size) : 0;
}

// Writes at the descriptor's position; returns the bytes written, fewer than size when the system failed.
uint32_t writeAtOffset(int fd, const unsigned char* data, uint32_t size, uint32_t offset) {
  uint32_t written = 0;
  while (written < size) {
    const ssize_t put = pwrite(fd, data + written, size - written, static_cast<off_t>(offset) + written);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;
    written += static_cast<uint32_t>(put);
  }
  return written;
}

// How many of `count` bytes at `at` may be written: none at or past 4 GiB - 1, fewer where the write hook cuts
// the write short, -1 where it fails it.
int32_t allowedWrite(JIF_FileHandle* handle, uint64_t at, const void* buffer, int32_t count) {
  if (at >= kLargestFile) return 0;
  const uint64_t room = kLargestFile - at;
  uint32_t wanted = static_cast<uint32_t>(static_cast<uint64_t>(count) < room ? count : room);
  if (writeHook) {
    const int32_t allowed =
        writeHook(writeHookData, handle, static_cast<uint32_t>(at), buffer, static_cast<int32_t>(wanted));
    if (allowed < 0) return -1;
    if (static_cast<uint32_t>(allowed) < wanted) wanted = static_cast<uint32_t>(allowed);
  }
  return static_cast<int32_t>(wanted);
}

uint32_t writeFromPosition(int fd, const unsigned char* data, uint32_t size) {
  uint32_t written = 0;
  while (written < size) {
    const ssize_t put = write(fd, data + written, size - written);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;
    written += static_cast<uint32_t>(put);
  }
  return written;
}

int32_t readSynchronous(JIF_FileHandle* handle, unsigned char* destination, uint32_t count) {
  uint32_t done = 0;
  while (done < count) {
    const ssize_t got = read(handle->file->fd, destination + done, count - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<uint32_t>(got);
  }
  handle->position += done;
  return static_cast<int32_t>(done);
}

int32_t readOverlapped(JIF_FileHandle* handle, unsigned char* destination, uint32_t count) {
  FileObject* const file = handle->file;
  JIF_ReadBuffer& buffer = file->buffer;
  const uint32_t found = buffer.lookUp(handle->position, count, destination, false);
  handle->position += found;
  if (found == count) return static_cast<int32_t>(count);
  count -= found;
  if (destination) destination += found;
  file->acquire();
  handle->done = false;
  const uint32_t blockOffset = blockStart(handle->position);
  const uint32_t inBlock = handle->position - blockOffset;
  const uint32_t size = static_cast<uint32_t>(wholeBlocks(uint64_t{inBlock} + count));
  if (!buffer.makePrivate(size)) {
    handle->done = true;
    file->release();
    return static_cast<int32_t>(found);
  }
  buffer.busy = true;
  if (!queueRead(handle, blockOffset, buffer.data, size)) {
    buffer.busy = false;
    buffer.valid = 0;
    handle->done = true;
    file->release();
    return static_cast<int32_t>(found);
  }
  deliverFinishedReads();
  while (!handle->done) yieldForRead();
  const int64_t available = int64_t{buffer.valid} - inBlock;
  const uint32_t delivered = available <= 0 ? 0 : (available < count ? static_cast<uint32_t>(available) : count);
  if (destination) memcpy(destination, buffer.data + inBlock, delivered);
  handle->position += delivered;
  file->release();
  return static_cast<int32_t>(found + delivered);
}

// Brings [b + k, b + size) into the buffer after the k bytes found cached at its start.
void readAfterSkip(JIF_FileHandle* handle, uint32_t readOffset, uint32_t skip, uint32_t size) {
  FileObject* const file = handle->file;
  unsigned char* const destination = file->buffer.data + skip;
  if (file->synchronous) {
    handle->read.offset = readOffset;
    completeRead(handle, readAt(file->fd, destination, size - skip, readOffset));
  } else if (!startRead(handle, readOffset, destination, size - skip)) {
    completeRead(handle, -1);
  } else {
    deliverFinishedReads();
  }
}

// Brings `length` bytes from the handle's position into a new arena block of the file, with the file taken;
// the read's completion gives the file back.
void preRead(JIF_FileHandle* handle, uint32_t length) {
  FileObject* const file = handle->file;
  JIF_ReadBuffer& buffer = file->buffer;
  const uint32_t blockOffset = blockStart(handle->position);
  const uint64_t wantedEnd = uint64_t{handle->position} + length;
  const uint64_t blocks = wholeBlocks(wantedEnd - blockOffset);
  // At most half the arena, so that the block never reaches into the other half.
  const uint32_t size = static_cast<uint32_t>(blocks < kReadCacheSize / 2 ? blocks : kReadCacheSize / 2);
  const uint64_t end = wantedEnd < uint64_t{blockOffset} + size ? wantedEnd : uint64_t{blockOffset} + size;
  handle->read.offset = blockOffset;
  if (size == 0) return completeRead(handle, 0);
  if (!buffer.takeArenaBlock(size)) return completeRead(handle, -1);
  buffer.busy = true;
  uint32_t found = buffer.lookUp(blockOffset, size, buffer.data, true);
  if (blockOffset + uint64_t{found} >= end) {
    file->skip = found;
    handle->read.offset = blockOffset + found;
    return completeRead(handle, 0);
  }
  // Only whole blocks found are kept, so that the read goes on from a block boundary. The handle stays at the
  // offset asked: the bytes found are counted from the block's start, not from there.
  found = blockStart(found);
  file->skip = found;
  readAfterSkip(handle, blockOffset + found, found, size);
}

// Opens the target of a copy, emptied, unless it is the source itself or another writer has it.
int openCopyTarget(const char* host, const struct stat& source) {
  const int target = openCreating(host, O_WRONLY | O_CLOEXEC, source.st_mode & 0777);
  if (target < 0) return -1;
  struct stat facts;
  if (fstat(target, &facts) == 0 && !(facts.st_dev == source.st_dev && facts.st_ino == source.st_ino) &&
      flock(target, LOCK_EX | LOCK_NB) == 0 && ftruncate(target, 0) == 0) {
    return target;
  }
  close(target);
  return -1;
}

bool copyContents(int source, int target) {
  unsigned char* const chunk = static_cast<unsigned char*>(malloc(kCopyChunk));
  if (!chunk) return false;
  bool copied = true;
  for (;;) {
    const ssize_t got = read(source, chunk, kCopyChunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      copied = got == 0;
      break;
    }
    if (writeFromPosition(target, chunk, static_cast<uint32_t>(got)) != static_cast<uint32_t>(got)) {
      copied = false;
      break;
    }
  }
  free(chunk);
  return copied;
}

}  // namespace
}  // namespace jsys

using jsys::FileObject;

extern "C" {

JIF_FileHandle* JIF_Open(const char* path, int flags, ...) {
  char host[PATH_MAX];
  if (!jsys::hostPath(path, jsys::RootPrefixes::DollarRootAndRootColon, host, sizeof host)) return JIF_INVALID_FILE;
  const int fd = jsys::openHostFile(host, flags);
  if (fd < 0) return JIF_INVALID_FILE;
  const bool writing = (flags & (jsys::kEmptyFlag | jsys::kKeepFlag)) != 0;
  FileObject* const file = jsys::readyForUse(fd, flags)
                               ? FileObject::create(fd, writing || !jsys::operatingSystem().asynchronousReads)
                               : nullptr;
  if (!file) {
    close(fd);
    return JIF_INVALID_FILE;
  }
  JIF_FileHandle* const handle = jsys::newHandle(file);
  if (!handle) {
    file->destroy();
    return JIF_INVALID_FILE;
  }
  return handle;
}

JIF_FileHandle* JIF_Dup(JIF_FileHandle* handle) {
  JIF_FileHandle* const copy = jsys::newHandle(handle->file);
  if (!copy) return JIF_INVALID_FILE;
  copy->position = jsys::kNoPosition;
  JIF_LSeek(copy, static_cast<int32_t>(handle->position), 0);
  return copy;
}

int JIF_Close(JIF_FileHandle* handle) {
  if (!handle) return 0;
  if (!handle->done) JIF_ClosePreRead(handle);
  FileObject* const file = handle->file;
  free(handle);
  if (--file->references == 0) file->destroy();
  return 0;
}

int32_t JIF_Read(JIF_FileHandle* handle, void* buffer, int32_t count) {
  if (count <= 0) return 0;
  if (jsys::readCallHook) jsys::readCallHook(jsys::readCallHookData, handle, handle->position, count);
  unsigned char* const destination = static_cast<unsigned char*>(buffer);
  if (handle->file->synchronous) return jsys::readSynchronous(handle, destination, static_cast<uint32_t>(count));
  return jsys::readOverlapped(handle, destination, static_cast<uint32_t>(count));
}

int32_t JIF_Write(JIF_FileHandle* handle, const void* buffer, int32_t count) {
  if (count <= 0) return 0;
  const int fd = handle->file->fd;
  const off_t at = lseek(fd, 0, SEEK_CUR);
  if (at < 0) return 0;
  const int32_t wanted = jsys::allowedWrite(handle, static_cast<uint64_t>(at), buffer, count);
  if (wanted <= 0) return wanted;
  const uint32_t written =
      jsys::writeFromPosition(fd, static_cast<const unsigned char*>(buffer), static_cast<uint32_t>(wanted));
  handle->position += written;
  return static_cast<int32_t>(written);
}

int32_t JIF_WriteAt(JIF_FileHandle* handle, uint32_t offset, const void* buffer, int32_t count) {
  if (count <= 0) return 0;
  const int32_t wanted = jsys::allowedWrite(handle, offset, buffer, count);
  if (wanted <= 0) return wanted;
  return static_cast<int32_t>(jsys::writeAtOffset(handle->file->fd, static_cast<const unsigned char*>(buffer),
                                                  static_cast<uint32_t>(wanted), offset));
}

void JIF_SetReadCallHook(JIF_ReadCallHook hook, void* data) {
  jsys::readCallHook = hook;
  jsys::readCallHookData = data;
}

void JIF_SetWriteHook(JIF_WriteHook hook, void* data) {
  jsys::writeHook = hook;
  jsys::writeHookData = data;
}

int32_t JIF_ReadAt(JIF_FileHandle* handle, uint32_t offset, void* buffer, int32_t count) {
  if (count <= 0) return 0;
  if (jsys::readCallHook) jsys::readCallHook(jsys::readCallHookData, handle, offset, count);
  if (!handle->file->synchronous) {
    JIF_LSeek(handle, static_cast<int32_t>(offset), 0);
    return jsys::readOverlapped(handle, static_cast<unsigned char*>(buffer), static_cast<uint32_t>(count));
  }
  const int32_t got =
      jsys::readAt(handle->file->fd, static_cast<unsigned char*>(buffer), static_cast<uint32_t>(count), offset);
  return got < 0 ? 0 : got;
}

int32_t JIF_LSeek(JIF_FileHandle* handle, int32_t offset, int origin) {
  const uint32_t distance = static_cast<uint32_t>(offset);
  if ((origin == 0 && distance == handle->position) || (origin == 1 && offset == 0)) {
    return static_cast<int32_t>(handle->position);
  }
  FileObject* const file = handle->file;
  switch (origin) {
    case 0:
      handle->position = distance;
      break;
    case 1:
      handle->position += distance;
      break;
    case 2:
      handle->position = jsys::fileSize(file->fd) + distance;
      break;
    default:
      return -1;
  }
  if (file->synchronous) lseek(file->fd, handle->position, SEEK_SET);
  return static_cast<int32_t>(handle->position);
}

JIF_FileHandle* JIF_PreRead(JIF_FileHandle* handle, uint32_t offset, uint32_t length) {
  JIF_LSeek(handle, static_cast<int32_t>(offset), 0);
  handle->file->acquire();
  handle->file->preReadPending = true;
  handle->done = false;
  jsys::preRead(handle, length);
  return handle;
}

int JIF_PreReadStatus(JIF_FileHandle* handle, int wait) {
  for (;;) {
    jsys::deliverFinishedReads();
    const int status = !handle->done ? 1 : (handle->file->buffer.valid == -1 ? -1 : 0);
    if (status != 1 || !wait) return status;
    jsys::waitForFinishedReads();
  }
}

void JIF_ClosePreRead(JIF_FileHandle* handle) {
  if (handle->done) return;
  jsys::cancelAsyncRead(&handle->read);
  if (handle->done) return;
  handle->file->acquire();
  handle->file->release();
}

uint32_t JIF_FileCacheSize(void) { return jsys::kReadCacheSize; }

uint32_t JIF_FileSize(JIF_FileHandle* handle) { return jsys::fileSize(handle->file->fd); }

int32_t JIF_ReadDirect(JIF_FileHandle* handle, uint32_t offset, void* buffer, int32_t count) {
  if (count <= 0) return count == 0 ? 0 : -1;
  if (jsys::readCallHook) jsys::readCallHook(jsys::readCallHookData, handle, offset, count);
  return jsys::readAt(handle->file->fd, static_cast<unsigned char*>(buffer), static_cast<uint32_t>(count), offset);
}

int32_t JIF_ReadPreRead(JIF_FileHandle* handle, uint32_t offset, void* buffer, int32_t count) {
  if (count <= 0) return 0;
  const uint32_t wanted = static_cast<uint32_t>(count);
  const uint32_t found = handle->file->buffer.lookUp(offset, wanted, static_cast<unsigned char*>(buffer), true);
  return found == wanted ? count : 0;
}

int JIF_WriterHolds(const char* path) {
  char host[PATH_MAX];
  if (!jsys::hostPath(path, jsys::RootPrefixes::DollarRootAndRootColon, host, sizeof host)) return 0;
  const int fd = jsys::openHostFile(host, 0);
  if (fd < 0) return 0;
  // A writer's lock is exclusive: a shared one is refused while it is held.
  const bool held = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);
  return held ? 1 : 0;
}

int JIF_Flush(JIF_FileHandle* handle) {
  if (jsys::flushHook && jsys::flushHook(jsys::flushHookData, handle) < 0) return -1;
  return fsync(handle->file->fd) == 0 ? 0 : -1;
}

void JIF_SetFlushHook(JIF_FlushHook hook, void* data) {
  jsys::flushHook = hook;
  jsys::flushHookData = data;
}

int32_t JIF_LastModifyTime(JIF_FileHandle* handle) {
  struct stat facts;
  if (fstat(handle->file->fd, &facts) != 0) return -1;
  return static_cast<int32_t>(facts.st_mtime);
}

int JIF_CopyFile(const char* existingName, const char* newName) {
  char from[PATH_MAX];
  char to[PATH_MAX];
  if (!jsys::hostPath(existingName, jsys::RootPrefixes::None, from, sizeof from) ||
      !jsys::hostPath(newName, jsys::RootPrefixes::None, to, sizeof to)) {
    return -1;
  }
  const int source = jsys::openHostFile(from, 0);
  if (source < 0) return -1;
  struct stat facts;
  const int target = fstat(source, &facts) == 0 && S_ISREG(facts.st_mode) ? jsys::openCopyTarget(to, facts) : -1;
  const bool copied = target >= 0 && jsys::copyContents(source, target);
  if (target >= 0) close(target);
  close(source);
  return copied ? 0 : -1;
}

int JIF_DeleteFile(const char* name) {
  char host[PATH_MAX];
  if (!jsys::hostPath(name, jsys::RootPrefixes::DollarRootAndRootColon, host, sizeof host)) return -1;
  return unlink(host) == 0 ? 0 : -1;
}

int JIF_DiskInfo(const char* rootPath, JIF_DiskSpace* space) {
  char host[PATH_MAX];
  struct statvfs facts;
  if (!jsys::hostPath(rootPath, jsys::RootPrefixes::None, host, sizeof host) || statvfs(host, &facts) != 0) {
    return -1;
  }
  const auto clamp = [](uint64_t value) { return value > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<uint32_t>(value); };
  const uint32_t cluster = clamp(facts.f_frsize);
  space->bytesPerSector = cluster < jsys::kBytesPerSector ? cluster : jsys::kBytesPerSector;
  space->bytesPerCluster = cluster;
  space->freeClusters = clamp(facts.f_bavail);
  space->totalClusters = clamp(facts.f_blocks);
  return 0;
}

}  // extern "C"
