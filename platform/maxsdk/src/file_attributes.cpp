#include "maxsdk/file_attributes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "host_path.h"

using MaxHost::hostPath;

namespace {

bool copyBytes(int from, int to) {
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(from, buffer, sizeof buffer);
    if (got == 0) return true;
    if (got < 0) return false;
    for (ssize_t written = 0; written < got;) {
      const ssize_t put = write(to, buffer + written, static_cast<size_t>(got - written));
      if (put <= 0) return false;
      written += put;
    }
  }
}

}  // namespace

BOOL CopyFileA(LPCSTR existingName, LPCSTR newName, BOOL failIfExists) {
  const std::string from = hostPath(existingName), to = hostPath(newName);
  const int source = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (source < 0) return FALSE;
  struct stat status;
  if (fstat(source, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(source);
    return FALSE;
  }
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (failIfExists ? O_EXCL : O_TRUNC);
  const int target = open(to.c_str(), flags, status.st_mode & 07777);
  if (target < 0) {
    close(source);
    return FALSE;
  }
  const bool copied = copyBytes(source, target) && fchmod(target, status.st_mode & 07777) == 0;
  const bool closed = close(target) == 0;
  close(source);
  return copied && closed ? TRUE : FALSE;
}

DWORD GetFileAttributesA(LPCSTR name) {
  struct stat status;
  if (stat(hostPath(name).c_str(), &status) != 0) return INVALID_FILE_ATTRIBUTES;
  DWORD attributes = 0;
  if (!(status.st_mode & S_IWUSR)) attributes |= FILE_ATTRIBUTE_READONLY;
  if (S_ISDIR(status.st_mode)) attributes |= FILE_ATTRIBUTE_DIRECTORY;
  return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

BOOL SetFileAttributesA(LPCSTR name, DWORD attributes) {
  const std::string path = hostPath(name);
  struct stat status;
  if (stat(path.c_str(), &status) != 0) return FALSE;
  mode_t mode = status.st_mode & 07777;
  mode = (attributes & FILE_ATTRIBUTE_READONLY) ? mode & ~(S_IWUSR | S_IWGRP | S_IWOTH) : mode | S_IWUSR;
  return chmod(path.c_str(), mode) == 0 ? TRUE : FALSE;
}
