// The trial read in a program of its own that keeps a reader that dies on a file from taking the host with it.
#include <fcntl.h>
#include <limits.h>
#include <spawn.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "hostscene/read.h"

extern char** environ;

namespace HostScene {

namespace {

const char kTrialProgram[] = "hostscene_read";

// The trial program beside the running program; empty when there is none.
std::string trialProgram() {
  char self[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return {};
  std::string program(self, static_cast<size_t>(length));
  program = program.substr(0, program.rfind('/') + 1) + kTrialProgram;
  return access(program.c_str(), X_OK) == 0 ? program : std::string();
}

// The signal that ended the trial read of the file; 0 when it ended by itself, or when it could not be run.
int signalOfTrialRead(const std::string& program, const std::string& path) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::string programArgument = program, pathArgument = path;
  char* arguments[] = {programArgument.data(), pathArgument.data(), nullptr};
  pid_t child = 0;
  const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, arguments, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return 0;
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return 0;
  }
  return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

}  // namespace

Reading readGuarded(const std::string& path) {
  const std::string program = trialProgram();
  const int signal = program.empty() ? 0 : signalOfTrialRead(program, path);
  if (signal == 0) return read(path);
  const char* name = sigabbrev_np(signal);
  const char* description = strsignal(signal);
  return {nullptr, path + ": the scene reader died on the file, of signal " +
                       (name ? "SIG" + std::string(name) : std::to_string(signal)) + " (" +
                       (description ? description : "unknown") + ")"};
}

}  // namespace HostScene
