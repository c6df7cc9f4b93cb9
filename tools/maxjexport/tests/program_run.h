// For the tests of the host program and its plug-ins: runs a program in a folder with an empty input and
// gives its exit status and what it printed; drops the lines of library loads; reads whole files.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace MaxHostTesting {

struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

inline std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The lines that say where the loader found each library of the build are dropped.
inline std::string withoutLibraryLines(const std::string& text) {
  return std::regex_replace(text, std::regex("(info\\|utils\\|)?Loaded library '[^']*'\n"), "");
}

inline bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// Runs the program in the folder with an empty input; its exit status and what it printed.
inline ProgramRun runProgram(const std::vector<std::string>& arguments, const std::string& folder) {
  ProgramRun run;
  const std::string out = folder + "/.stdout", err = folder + "/.stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  std::vector<std::string> copies = arguments;
  std::vector<char*> argv;
  for (std::string& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    if (waitpid(child, &status, 0) == child && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  run.out = readFile(out);
  run.err = readFile(err);
  unlink(out.c_str());
  unlink(err.c_str());
  return run;
}

}  // namespace MaxHostTesting
