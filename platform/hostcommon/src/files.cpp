/*
 * Handles files through POSIX calls, with every path given by a caller first passed through
 * systemPath. A null path thus becomes an empty one, which the system calls refuse. Copying goes
 * from descriptor to descriptor, and failures come back as false or Missing, without a reason.
 */
#include "hostcommon/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace HostCommon {
namespace {

bool copyBytes(int from, int to) {
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(from, buffer, sizeof buffer);
    if (got == 0) return true;
    if (got < 0) return false;
    for (ssize_t written = 0; written < got;) {
      // write may take fewer bytes than asked, so the loop goes on from the first byte not yet
      // written.
      const ssize_t put = write(to, buffer + written, static_cast<size_t>(got - written));
      if (put <= 0) return false;
      written += put;
    }
  }
}

}  // namespace

std::string systemPath(const char* path) {
  std::string converted = path ? path : "";
  for (char& c : converted) {
    if (c == '\\') c = '/';
  }
  return converted;
}

bool copyFile(const char* fromName, const char* toName, bool failIfExists) {
  const std::string from = systemPath(fromName), to = systemPath(toName);
  const int source = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (source < 0) return false;
  struct stat status;
  // Checked before the target is opened, so a folder as source leaves an existing target
  // untouched.
  if (fstat(source, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(source);
    return false;
  }
  // O_EXCL makes the check for an existing file and its creation one step.
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (failIfExists ? O_EXCL : O_TRUNC);
  const int target = open(to.c_str(), flags, status.st_mode & 07777);
  if (target < 0) {
    close(source);
    return false;
  }
  // open applies its mode only to a new file and cuts it by the umask, so the source's bits are
  // set again here.
  const bool copied = copyBytes(source, target) && fchmod(target, status.st_mode & 07777) == 0;
  // close can still report a failed write, so its result counts.
  const bool closed = close(target) == 0;
  close(source);
  return copied && closed;
}

FileKind fileKind(const char* path) {
  struct stat status;
  if (stat(systemPath(path).c_str(), &status) != 0) return FileKind::Missing;
  return S_ISDIR(status.st_mode) ? FileKind::Folder : FileKind::File;
}

bool isReadOnly(const char* path) {
  struct stat status;
  return stat(systemPath(path).c_str(), &status) == 0 && !(status.st_mode & S_IWUSR);
}

bool setReadOnly(const char* name, bool readOnly) {
  const std::string path = systemPath(name);
  struct stat status;
  if (stat(path.c_str(), &status) != 0) return false;
  mode_t mode = status.st_mode & 07777;
  // Setting takes away all three write bits, but clearing returns only the owner's: 0664 becomes
  // 0444, then 0644.
  mode = readOnly ? mode & ~(S_IWUSR | S_IWGRP | S_IWOTH) : mode | S_IWUSR;
  return chmod(path.c_str(), mode) == 0;
}

}  // namespace HostCommon
