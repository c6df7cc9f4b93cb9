// The trial read in a child process that keeps a reader that dies on a file from taking the program with it.
#include <fcntl.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "hostscene/read.h"

namespace HostScene {

namespace {

// The child's death leaves no core and prints nothing.
void quietenChild() {
  const struct rlimit none = {0, 0};
  setrlimit(RLIMIT_CORE, &none);
  const int null = open("/dev/null", O_WRONLY);
  if (null >= 0) {
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
  }
}

// The signal that ended the read of the file in a child process; 0 when the child read it to the end, or
// when no child could be made.
int signalOfTrialRead(const std::string& path) {
  fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) return 0;
  if (child == 0) {
    quietenChild();
    read(path);
    _exit(0);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return 0;
  }
  return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

}  // namespace

Reading readGuarded(const std::string& path) {
  const int signal = signalOfTrialRead(path);
  if (signal == 0) return read(path);
  const char* name = sigabbrev_np(signal);
  const char* description = strsignal(signal);
  return {nullptr, path + ": the scene reader died on the file, of signal " +
                       (name ? "SIG" + std::string(name) : std::to_string(signal)) + " (" +
                       (description ? description : "unknown") + ")"};
}

}  // namespace HostScene
