/*
 * Writes a file's new content under a temporary name and renames it over the target as the last
 * step. Links are resolved first, so that the temporary file lies in the real target's folder and
 * the rename stays within one file system.
 */
#include "replacing_write.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <string>

#include "system_path.h"

namespace JServerHelpers {

namespace {

// Bounds the walk when links form a cycle.
constexpr int kMaxLinkHops = 40;
constexpr int kNameAttempts = 100;

std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The file that the path names once its symbolic links are followed (a dangling link names its target).
std::string linkTarget(std::string path) {
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) break;
    char link[PATH_MAX];
    // readlink adds no terminating zero, so one byte is left for it.
    const ssize_t length = readlink(path.c_str(), link, sizeof link - 1);
    if (length <= 0) break;
    link[length] = 0;
    // A relative link counts from its own folder: "/a/b" pointing to "c" gives "/a/c".
    path = link[0] == '/' ? std::string(link) : folderOf(path) + link;
  }
  return path;
}

// A new file of a name of its own beside the target, made exclusively; -1 when none can be made.
int createBeside(const std::string& target, std::string& name) {
  static std::atomic<unsigned int> counter{0};
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    name = target + ".new-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    const int descriptor = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // Only a name already in use is worth another try; other errors end the search.
    if (descriptor >= 0 || errno != EEXIST) return descriptor;
  }
  return -1;
}

// Without an old file there is nothing to copy, which counts as success.
bool keepPermissions(int descriptor, const std::string& target) {
  struct stat old;
  if (stat(target.c_str(), &old) != 0) return true;
  return fchmod(descriptor, old.st_mode & 07777) == 0;
}

}  // namespace

int writeReplacing(const char* path, const std::function<int(int descriptor)>& write) {
  if (!path || !*path) return -1;
  const std::string target = linkTarget(systemPath(path));
  std::string name;
  const int descriptor = createBeside(target, name);
  if (descriptor < 0) return -1;
  int written = keepPermissions(descriptor, target) ? write(descriptor) : -1;
  // The data is flushed before the rename, so the target's name does not pass to content still
  // unwritten.
  if (written >= 0 && fsync(descriptor) != 0) written = -1;
  if (close(descriptor) != 0) written = -1;
  if (written >= 0 && rename(name.c_str(), target.c_str()) != 0) written = -1;
  if (written < 0) unlink(name.c_str());
  return written;
}

}  // namespace JServerHelpers
