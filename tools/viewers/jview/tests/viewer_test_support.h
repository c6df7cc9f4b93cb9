// Helpers of the viewer's tests: a temporary folder of the test's own with the databases that
// jview_test_databases builds in it, and the built viewer run there as a program with what it prints. The
// viewer reads an argument that starts with one slash as an option: an absolute path starts with two.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "jkit_testing/program_location.h"

extern char** environ;

namespace JViewTest {

namespace fs = std::filesystem;

inline std::string readFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The words as an argument vector, ended by a null pointer.
inline std::vector<char*> pointers(std::vector<std::string>& words) {
  std::vector<char*> out;
  for (std::string& word : words) out.push_back(word.data());
  out.push_back(nullptr);
  return out;
}

// What a program printed and how it ended: its exit code, or -1 when it did not exit.
struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

class ProgramFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/jview-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string file(const std::string& name) const { return (folder_ / name).string(); }

  // A database of the kind (see fixtures/make_databases.cpp) in the folder; its name there.
  std::string database(const std::string& kind, const std::string& name) {
    EXPECT_EQ(spawn(JVIEW_DATABASES, {kind, name}).status, 0) << kind;
    return name;
  }

  // The viewer run in the folder with the arguments and the extra environment variables.
  Outcome jview(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {}) {
    return spawn(JVIEW_PROGRAM, arguments, environment);
  }

  Outcome spawn(const char* program, const std::vector<std::string>& words,
                const std::vector<std::string>& extraEnvironment = {}) {
    const std::string outPath = file("run.out");
    const std::string errPath = file("run.err");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addchdir_np(&actions, folder_.c_str());
    std::vector<std::string> arguments{fs::path(program).filename().string()};
    arguments.insert(arguments.end(), words.begin(), words.end());
    // The runs are headless, so their sound goes to OpenAL Soft's null output whatever the caller's setting:
    // the program prints the same with or without a sound card.
    std::vector<std::string> environment{"JIF_CONFIG_FILE=" + file("config")};
    for (char** entry = environ; *entry; ++entry) {
      const std::string variable(*entry);
      if (variable.rfind("JIF_CONFIG_FILE=", 0) != 0 && variable.rfind("ALSOFT_DRIVERS=", 0) != 0) {
        environment.push_back(variable);
      }
    }
    environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
    std::vector<char*> argv = pointers(arguments);
    std::vector<char*> envp = pointers(environment);
    Outcome outcome;
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return outcome;
    int status = 0;
    if (waitpid(child, &status, 0) == child && WIFEXITED(status)) outcome.status = WEXITSTATUS(status);
    outcome.out = readFile(outPath);
    outcome.err = readFile(errPath);
    return outcome;
  }

  fs::path folder_;
};

}  // namespace JViewTest
