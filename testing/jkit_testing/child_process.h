// For the tests that check what a fresh process sees: runs tests of this same test program, or of another one,
// in a child process, with this process's environment and some variables more, and waits for it; and runs a
// program through the shell with what it writes.
#pragma once

#include <spawn.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace JkitTesting {

// Starts the tests that `filter` selects in `program` (a GoogleTest program) with the variables ("NAME=value")
// added to the environment, without waiting for them; the child's process id, or -1 when it could not start.
inline pid_t startTestsOfProgram(const std::string& program, const std::string& filter,
                                 const std::vector<std::string>& variables) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) environment.push_back(*entry);
  environment.insert(environment.end(), variables.begin(), variables.end());
  std::vector<char*> childEnvironment;
  for (std::string& variable : environment) childEnvironment.push_back(variable.data());
  childEnvironment.push_back(nullptr);
  std::string path = program;
  std::string filterArgument = "--gtest_filter=" + filter;
  char* arguments[] = {path.data(), filterArgument.data(), nullptr};
  pid_t child = 0;
  if (posix_spawn(&child, path.c_str(), nullptr, nullptr, arguments, childEnvironment.data()) != 0) return -1;
  return child;
}

// Waits for a child started above; its exit status, or -1 when it did not exit.
inline int waitForChild(pid_t child) {
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Runs the tests as startTestsOfProgram does and waits for them; the child's exit status, or -1 when it could
// not be started or did not exit.
inline int runTestsOfProgram(const std::string& program, const std::string& filter,
                             const std::vector<std::string>& variables) {
  return waitForChild(startTestsOfProgram(program, filter, variables));
}

// Runs the tests that `filter` selects of this same test program, as runTestsOfProgram does.
inline int runTestsInChild(const std::string& filter, const std::vector<std::string>& variables) {
  return runTestsOfProgram("/proc/self/exe", filter, variables);
}

// Starts the tests that `filter` selects of this same test program, as startTestsOfProgram does.
inline pid_t startTestsInChild(const std::string& filter, const std::vector<std::string>& variables) {
  return startTestsOfProgram("/proc/self/exe", filter, variables);
}

struct CommandOutcome {
  std::string output;
  int status = -1;
};

// Runs the shell command and gives what it wrote on the streams it leaves to the pipe, and its exit status (-1
// when it did not exit).
inline CommandOutcome runCommand(const std::string& command) {
  CommandOutcome result;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  for (size_t read; (read = fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.output.append(buffer, read);
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace JkitTesting
