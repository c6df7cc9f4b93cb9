// Directory listings over opendir/readdir and statx; creation and removal over mkdir/rmdir.
#include "jsys/directory.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "jsys/print.h"
#include "posix/host_path.h"

namespace {

struct FindData {
  DIR* dir;
};

// Seconds between 1601-01-01 and 1970-01-01.
constexpr uint64_t kEpochDifference = 11644473600ULL;

JIF_FileTime fileTime(const struct statx_timestamp& stamp) {
  // Counts 100 ns ticks from 1601, so 1970-01-01 becomes 116444736000000000. A time before 1970
  // wraps in the unsigned cast, and adding the difference wraps it back.
  const uint64_t ticks =
      (static_cast<uint64_t>(stamp.tv_sec) + kEpochDifference) * 10000000ULL + stamp.tv_nsec / 100;
  return JIF_FileTime{static_cast<uint32_t>(ticks), static_cast<uint32_t>(ticks >> 32)};
}

// Directories are tested first, so "." and other dotted directories still count as directories;
// the leading dot hides regular files only.
int entryKind(const char* name, const struct statx& facts) {
  if (S_ISDIR(facts.stx_mode)) return JIF_EntryDirectory;
  if (S_ISREG(facts.stx_mode) && name[0] != '.') return JIF_EntryFile;
  return JIF_EntryHiddenOrSystem;
}

void clearEntry(JIF_Directory* listing) {
  listing->name[0] = '\0';
  listing->kind = JIF_EntryHiddenOrSystem;
  listing->size = 0;
  listing->creationTime = listing->lastWriteTime = listing->lastAccessTime = JIF_FileTime{0, 0};
}

// Fills the record from one directory entry; false when its full name does not fit the record.
bool describe(JIF_Directory* listing, DIR* dir, const char* entryName) {
  const char* separator = jsys::endsInSeparator(listing->path) ? "" : "\\";
  // A name that fills the buffer to its last byte is refused too, as it cannot be told from one
  // cut short.
  if (JIF_snprintf(listing->name, sizeof listing->name, "%s%s%s", listing->path, separator, entryName) < 0 ||
      strlen(listing->name) == sizeof listing->name - 1) {
    return false;
  }
  struct statx facts;
  memset(&facts, 0, sizeof facts);
  // Looks the entry up relative to the open directory, so no host path is rebuilt. Symbolic links
  // are followed; a dangling one fails here, and mode 0 then makes it JIF_EntryHiddenOrSystem.
  if (statx(dirfd(dir), entryName, AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_BTIME, &facts) != 0) {
    facts.stx_mode = 0;
  }
  listing->kind = entryKind(entryName, facts);
  listing->size = static_cast<uint32_t>(facts.stx_size);
  // Not every file system records a creation time; the last write time stands in for it.
  listing->creationTime = fileTime((facts.stx_mask & STATX_BTIME) ? facts.stx_btime : facts.stx_mtime);
  listing->lastWriteTime = fileTime(facts.stx_mtime);
  listing->lastAccessTime = fileTime(facts.stx_atime);
  return true;
}

void closeFind(JIF_Directory* listing) {
  if (listing->findHandle) closedir(static_cast<DIR*>(listing->findHandle));
  listing->findHandle = nullptr;
}

}  // namespace

// Returns 0 even on failure: callers must look for an empty name instead. The listing keeps the
// path pointer, which later reads use again, so the string must outlive them.
extern "C" int JIF_DirectoryOpen(const char* path, JIF_Directory* listing) {
  listing->path = path;
  listing->findHandle = nullptr;
  listing->findData = nullptr;
  clearEntry(listing);
  char host[PATH_MAX];
  if (!jsys::hostPath(path, jsys::RootPrefixes::DollarRootOnly, host, sizeof host)) return 0;
  DIR* dir = opendir(host);
  if (!dir) return 0;
  auto* findData = static_cast<FindData*>(malloc(sizeof(FindData)));
  if (!findData) {
    closedir(dir);
    return 0;
  }
  findData->dir = dir;
  listing->findHandle = dir;
  listing->findData = findData;
  JIF_DirectoryRead(listing);
  // With no first entry the directory is closed at once; findData stays allocated until
  // JIF_DirectoryClose.
  if (listing->name[0] == '\0') closeFind(listing);
  return 0;
}

extern "C" int JIF_DirectoryRead(JIF_Directory* listing) {
  clearEntry(listing);
  DIR* dir = static_cast<DIR*>(listing->findHandle);
  if (!dir) return 0;
  while (const struct dirent* entry = readdir(dir)) {
    // An entry whose full name does not fit is skipped and the loop tries the next.
    if (describe(listing, dir, entry->d_name)) return 0;
  }
  // A skipped entry leaves its cut name behind; clearing it makes the end show as an empty name.
  clearEntry(listing);
  return 0;
}

extern "C" int JIF_DirectoryClose(JIF_Directory* listing) {
  closeFind(listing);
  free(listing->findData);
  listing->findData = nullptr;
  return 0;
}

extern "C" int JIF_DirectoryCreate(const char* path) {
  char host[PATH_MAX];
  if (!jsys::hostPath(path, jsys::RootPrefixes::None, host, sizeof host)) return -ENAMETOOLONG;
  if (mkdir(host, 0777) == 0) return 0;
  // Saved before stat, which may overwrite errno.
  const int error = errno;
  struct stat facts;
  // 1 tells that the directory already existed, -1 that something else holds the name.
  if (stat(host, &facts) == 0) return S_ISDIR(facts.st_mode) ? 1 : -1;
  return error ? -error : -1;
}

extern "C" int JIF_DirectoryDelete(const char* path) {
  char host[PATH_MAX];
  if (!jsys::hostPath(path, jsys::RootPrefixes::None, host, sizeof host)) return -1;
  // rmdir removes only an empty directory.
  return rmdir(host) == 0 ? 0 : -1;
}
