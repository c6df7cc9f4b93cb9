/*
 * Keeps an export's unfinished file apart from its output until commit renames it. The path is
 * also noted in process-wide memory for the signal handler. That memory holds one path, the latest
 * created.
 */
#include "hostcommon/temporary_output.h"

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "hostcommon/files.h"

namespace HostCommon {
namespace {

// The temporary file open now, for the signal handler, which may only read plain memory.
char pendingPath[4096];
volatile sig_atomic_t pending = 0;

void notePending(const std::string& path) {
  // The flag is down while the path is copied, so a signal in between cannot unlink a half-written
  // name.
  pending = 0;
  if (path.size() >= sizeof pendingPath) return;
  memcpy(pendingPath, path.c_str(), path.size() + 1);
  pending = 1;
}

void removePendingAndEnd(int signalNumber) {
  if (pending) {
    pending = 0;
    unlink(pendingPath);
  }
  // With the default action restored, the raised signal ends the process once the handler returns,
  // and the parent sees a death by that signal.
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
}

}  // namespace

TemporaryOutput::~TemporaryOutput() { discard(); }

bool TemporaryOutput::create(const std::string& output) {
  discard();
  output_ = systemPath(output.c_str());
  // The same folder means the same file system, which rename needs.
  std::string pattern = output_ + ".XXXXXX";
  const int file = mkstemp(pattern.data());
  if (file < 0) return false;
  close(file);
  path_ = pattern;
  notePending(path_);
  return true;
}

bool TemporaryOutput::commit() {
  if (path_.empty()) return false;
  pending = 0;
  const bool renamed = rename(path_.c_str(), output_.c_str()) == 0;
  if (renamed) path_.clear();
  else discard();
  return renamed;
}

void TemporaryOutput::discard() {
  if (path_.empty()) return;
  pending = 0;
  unlink(path_.c_str());
  path_.clear();
}

void removeTemporaryOutputOnInterrupt() {
  struct sigaction action = {};
  action.sa_handler = removePendingAndEnd;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

}  // namespace HostCommon
