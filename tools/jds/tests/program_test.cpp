// Runs the built jds program on the cases under tests/cases and compares what it prints and its exit codes
// with what each case expects.
//
// A case is a folder. Its file "run" holds one command line of jds per line: words split at blanks, a word in
// double quotes may hold blanks; an empty line runs jds without arguments. Every run starts in one fresh
// temporary folder, shared by the runs of the case in their order, into which the case's other files were
// copied first (scripts, volumes, ...). Each run reads the file "input" as its standard input when the case
// has one, else an empty input. The case expects in "stdout" and "stderr" what the runs print there, one run
// after the other, and in "status" their exit codes, one a line.
//
// The filter, applied to both outputs before they are compared: the log's "Loaded library" lines, which say
// where the loader found each component library of the build, are dropped; OIDs (17 to 24 upper-case hex
// digits) read "<OID>"; dates as the compiler writes them ("Dec 15 2026") read "<DATE>" and times of day
// ("18:02:59") read "<TIME>".
#include <fcntl.h>
#include <pty.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

const char* const kExpectedFiles[] = {"run", "input", "stdout", "stderr", "status"};

std::string readFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

bool isExpectation(const fs::path& path) {
  for (const char* name : kExpectedFiles) {
    if (path.filename() == name) return true;
  }
  return false;
}

std::vector<std::string> splitWords(const std::string& line) {
  std::vector<std::string> words;
  size_t at = 0;
  while (at < line.size()) {
    if (line[at] == ' ') {
      ++at;
    } else if (line[at] == '"') {
      const size_t end = line.find('"', at + 1);
      words.push_back(line.substr(at + 1, end - at - 1));
      at = end == std::string::npos ? line.size() : end + 1;
    } else {
      const size_t end = std::min(line.find(' ', at), line.size());
      words.push_back(line.substr(at, end - at));
      at = end;
    }
  }
  return words;
}

std::string filtered(const std::string& output) {
  static const std::regex loadedLibrary("info\\|utils\\|Loaded library '[^\n]*'\n");
  static const std::regex oid("\\b[0-9A-F]{17,24}\\b");
  static const std::regex date("\\b(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 0-9][0-9] [0-9]{4}\\b");
  static const std::regex time("\\b[0-9]{2}:[0-9]{2}:[0-9]{2}\\b");
  std::string text = std::regex_replace(output, loadedLibrary, "");
  text = std::regex_replace(text, oid, "<OID>");
  text = std::regex_replace(text, date, "<DATE>");
  return std::regex_replace(text, time, "<TIME>");
}

std::vector<std::string> caseNames() {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(JDS_CASES)) {
    if (entry.is_directory()) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class ProgramTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/jds-case-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    scratch_ = folder_ / "work";
    fs::create_directory(scratch_);
    caseFolder_ = fs::path(JDS_CASES) / GetParam();
    for (const fs::directory_entry& entry : fs::directory_iterator(caseFolder_)) {
      if (!isExpectation(entry.path())) {
        fs::copy(entry.path(), scratch_ / entry.path().filename(), fs::copy_options::recursive);
      }
    }
  }

  void TearDown() override { fs::remove_all(folder_); }

  // Runs jds once in the case's folder; its exit code, or -1 when it did not exit.
  int run(const std::vector<std::string>& words) {
    const fs::path input = caseFolder_ / "input";
    const std::string inputPath = fs::exists(input) ? input.string() : "/dev/null";
    const std::string outPath = (folder_ / "run.out").string();
    const std::string errPath = (folder_ / "run.err").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, inputPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addchdir_np(&actions, scratch_.c_str());
    std::vector<std::string> arguments{"jds"};
    arguments.insert(arguments.end(), words.begin(), words.end());
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment{"JIF_CONFIG_FILE=" + (folder_ / "config").string()};
    for (char** entry = environ; *entry; ++entry) {
      if (std::string(*entry).rfind("JIF_CONFIG_FILE=", 0) != 0) environment.push_back(*entry);
    }
    std::vector<char*> envp;
    for (std::string& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, JDS_PROGRAM, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    stdout_ += readFile(outPath);
    stderr_ += readFile(errPath);
    return WEXITSTATUS(status);
  }

  fs::path folder_;
  fs::path scratch_;
  fs::path caseFolder_;
  std::string stdout_;
  std::string stderr_;
};

TEST_P(ProgramTest, PrintsAndEndsAsTheCaseExpects) {
  std::istringstream runs(readFile(caseFolder_ / "run"));
  std::string statuses;
  for (std::string line; std::getline(runs, line);) {
    statuses += std::to_string(run(splitWords(line))) + "\n";
  }
  EXPECT_EQ(filtered(stdout_), readFile(caseFolder_ / "stdout"));
  EXPECT_EQ(filtered(stderr_), readFile(caseFolder_ / "stderr"));
  EXPECT_EQ(statuses, readFile(caseFolder_ / "status"));
}

// Started on a terminal, without -i, the shell greets with its banner and prompts before each line.
TEST(TerminalTest, OnATerminalTheShellShowsItsBannerAndPrompts) {
  const char* base = getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/jds-terminal-XXXXXX";
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path folder = pattern;
  int terminal = -1;
  int shellSide = -1;
  ASSERT_EQ(openpty(&terminal, &shellSide, nullptr, nullptr, nullptr), 0);
  const std::string errPath = (folder / "run.err").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, shellSide, 0);
  posix_spawn_file_actions_adddup2(&actions, shellSide, 1);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addclose(&actions, terminal);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  std::string program = "jds";
  std::string access = "newfile";
  std::string volume = "db.j";
  char* argv[] = {program.data(), access.data(), volume.data(), nullptr};
  std::string configuration = "JIF_CONFIG_FILE=" + (folder / "config").string();
  std::vector<char*> envp{configuration.data()};
  for (char** entry = environ; *entry; ++entry) envp.push_back(*entry);
  envp.push_back(nullptr);
  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, JDS_PROGRAM, &actions, nullptr, argv, envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(shellSide);
  const char typed[] = "help\nquit\n";
  ASSERT_EQ(write(terminal, typed, sizeof typed - 1), static_cast<ssize_t>(sizeof typed - 1));
  // The terminal's reads fail once the shell has ended and closed its side.
  std::string screen;
  char buffer[512];
  for (ssize_t got; (got = read(terminal, buffer, sizeof buffer)) > 0;) screen.append(buffer, got);
  close(terminal);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_NE(screen.find("J Data Shell.\r\nVersion "), std::string::npos) << screen;
  EXPECT_NE(screen.find("> command 6\r\n> "), std::string::npos) << screen;
  fs::remove_all(folder);
}

// A case's test is named after its folder, with "_" for every character that a test name cannot hold.
std::string testName(const ::testing::TestParamInfo<std::string>& param) {
  std::string name = param.param;
  for (char& c : name) {
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgramTest, ::testing::ValuesIn(caseNames()), testName);

}  // namespace
