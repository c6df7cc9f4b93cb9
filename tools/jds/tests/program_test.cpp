// Runs the built jds program on the cases under tests/cases and compares what it prints and its exit codes
// with what each case expects.
//
// A case is a folder. Its file "run" holds one command line of jds per line: words split at blanks, a word in
// double quotes may hold blanks; an empty line runs jds without arguments. Every run starts in one fresh
// temporary folder, shared by the runs of the case in their order, into which the case's other files were
// copied first (scripts, volumes, ...). Each run reads the file "input" as its standard input when the case
// has one, else an empty input. The case expects in "stdout" and "stderr" what the runs print there, one run
// after the other, and in "status" their exit codes, one a line. A case's file "databases" names the
// databases to build in the folder before the first run, one a line: the kind that jds_test_databases makes
// and the file's name. A case's file "<name>.expected" expects the runs to leave a file <name> in the folder
// that holds exactly its text.
//
// The filter, applied to both outputs before they are compared: OIDs (17 to 24 upper-case hex
// digits) read "<OID>"; dates as the compiler writes them ("Dec 15 2026") or as the kernel printers write
// them ("Tuesday 15 December 2026") read "<DATE>" and times of day ("18:02:59", or "7:2:5" as the shell
// prints them, padding no field) read "<TIME>"; the time that a verbose query took ("time = 0.42ms.") reads
// "time = <MS>ms.".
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

#include "jkit_testing/program_location.h"
#include "jkstore/volume.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const char* const kExpectedFiles[] = {"run", "input", "stdout", "stderr", "status", "databases"};
const char kExpectedFileSuffix[] = ".expected";

std::string readFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

bool isExpectation(const fs::path& path) {
  if (path.extension() == kExpectedFileSuffix) return true;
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

// Where a clump lies in the file depends on how long the objects before it took to pack: their identifiers hold
// the time they were made. The clumps' file positions are shown from the first clump's start, so that a case
// checks their extents and their order, not where they began.
std::string fromFirstClump(const std::string& output) {
  static const std::regex span("Physical Span: ([0-9]+) to ([0-9]+)");
  static const std::regex asset("^([0-9]+:  )\\[([0-9]+)-([0-9]+)\\]");
  std::smatch match;
  if (!std::regex_search(output, match, span)) return output;
  const long base = std::stol(match[1].str());
  const auto fromBase = [base](const std::ssub_match& number) {
    return "@" + std::to_string(std::stol(number.str()) - base);
  };
  std::string text;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    if (std::regex_match(line, match, span)) {
      line = "Physical Span: " + fromBase(match[1]) + " to " + fromBase(match[2]);
    } else if (std::regex_search(line, match, asset)) {
      line = match[1].str() + "[" + fromBase(match[2]) + "-" + fromBase(match[3]) + "]" + match.suffix().str();
    }
    text += line + "\n";
  }
  if (output.back() != '\n') text.pop_back();
  return text;
}

std::string filtered(const std::string& output) {
  static const std::regex oid("\\b[0-9A-F]{17,24}\\b");
  static const std::regex date("\\b(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 0-9][0-9] [0-9]{4}\\b");
  static const std::regex longDate(
      "\\b(Monday|Tuesday|Wednesday|Thursday|Friday|Saturday|Sunday) [0-9]{1,2} (January|February|March|April|May|"
      "June|July|August|September|October|November|December) [0-9]{4}\\b");
  static const std::regex time("\\b[0-9]{1,2}:[0-9]{1,2}:[0-9]{1,2}\\b");
  static const std::regex queryTime("time = [-+.e0-9]+ms\\.");
  std::string text = std::regex_replace(fromFirstClump(output), oid, "<OID>");
  text = std::regex_replace(text, date, "<DATE>");
  text = std::regex_replace(text, longDate, "<DATE>");
  text = std::regex_replace(text, queryTime, "time = <MS>ms.");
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

// A fresh temporary folder with a "work" folder inside, where the programs run.
class ProgramFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/jds-case-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    scratch_ = folder_ / "work";
    fs::create_directory(scratch_);
  }

  void TearDown() override { fs::remove_all(folder_); }

  // Runs jds once in the case's folder; its exit code, or -1 when it did not exit.
  int run(const std::vector<std::string>& words) { return spawn(JDS_PROGRAM, words, true); }

  void buildDatabases() {
    std::istringstream lines(readFile(caseFolder_ / "databases"));
    for (std::string line; std::getline(lines, line);) {
      ASSERT_EQ(spawn(JDS_DATABASES, splitWords(line), false), 0) << line;
    }
  }

  // The program's exit code, or -1 when it did not exit; its outputs are kept when asked.
  int spawn(const char* program, const std::vector<std::string>& words, bool keepOutput) {
    const fs::path input = caseFolder_ / "input";
    const std::string inputPath = !caseFolder_.empty() && fs::exists(input) ? input.string() : "/dev/null";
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
    const int spawned = posix_spawn(&child, program, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    if (keepOutput) {
      stdout_ += readFile(outPath);
      stderr_ += readFile(errPath);
    }
    return WEXITSTATUS(status);
  }

  fs::path folder_;
  fs::path scratch_;
  fs::path caseFolder_;
  std::string stdout_;
  std::string stderr_;
};

class ProgramTest : public ProgramFolder, public ::testing::WithParamInterface<std::string> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ProgramFolder::SetUp());
    caseFolder_ = fs::path(JDS_CASES) / GetParam();
    for (const fs::directory_entry& entry : fs::directory_iterator(caseFolder_)) {
      if (!isExpectation(entry.path())) {
        fs::copy(entry.path(), scratch_ / entry.path().filename(), fs::copy_options::recursive);
      }
    }
  }
};

class RootTableTest : public ProgramFolder {};

TEST_P(ProgramTest, PrintsAndEndsAsTheCaseExpects) {
  ASSERT_NO_FATAL_FAILURE(buildDatabases());
  std::istringstream runs(readFile(caseFolder_ / "run"));
  std::string statuses;
  for (std::string line; std::getline(runs, line);) {
    statuses += std::to_string(run(splitWords(line))) + "\n";
  }
  EXPECT_EQ(filtered(stdout_), readFile(caseFolder_ / "stdout"));
  EXPECT_EQ(filtered(stderr_), readFile(caseFolder_ / "stderr"));
  EXPECT_EQ(statuses, readFile(caseFolder_ / "status"));
  for (const fs::directory_entry& entry : fs::directory_iterator(caseFolder_)) {
    if (entry.path().extension() != kExpectedFileSuffix) continue;
    const fs::path written = scratch_ / entry.path().stem();
    EXPECT_TRUE(fs::exists(written)) << written;
    EXPECT_EQ(readFile(written), readFile(entry.path())) << written;
  }
}

// The layout that "show root table" prints, read from the volume file by the store itself.
std::string layoutOf(const std::string& folder, const char* name) {
  Volume volume(String((folder + "/" + name).c_str()));
  if (volume.open() != 0) return "cannot open " + std::string(name);
  const VolumeHeader& head = volume.head();
  std::ostringstream text;
  text << "volume " << name << ":\nversion " << head.versionMajor() << "." << head.versionMinor() << "\n"
       << "info block (the freetable) = [" << head.infoPos() << "-" << head.infoPos() + head.infoSize() << "]\n"
       << "root table location = [" << head.rootTablePos() << "-" << head.rootTablePos() + head.rootTableSize()
       << "]\nfree space map [ ";
  for (auto* interval = volume.freeSpace().head(); interval; interval = interval->next) {
    text << interval->start << "-" << interval->end << " ";
  }
  text << "], total free space = " << volume.internalFreeSpace() << "\nvolume is "
       << (volume.wrongEndian() ? "wrong" : "correct") << " endian\nphysical limit = " << volume.pLimit()
       << "\nroot table:\n";
  for (uint32_t i = 0; i < volume.rootTable().count(); ++i) {
    const VolumeRootEntry& entry = volume.rootTable()[i];
    char line[128];
    snprintf(line, sizeof line, "\t%20s [%u-%u]\n", static_cast<const char*>(entry.key()), entry.pos(),
             entry.pos() + entry.size());
    text << line;
  }
  volume.close();
  return text.str();
}

// Two volumes show in the store's search order, the writable one first, each as its file is laid out.
TEST_F(RootTableTest, ShowsEachVolumeAsItsFileIsLaidOut) {
  ASSERT_EQ(spawn(JDS_DATABASES, {"attic", "extra.j"}, false), 0);
  ASSERT_EQ(spawn(JDS_DATABASES, {"scene", "world.j"}, false), 0);
  ASSERT_EQ(spawn(JDS_PROGRAM, {"r", "extra.j", "rw", "world.j", "-c", "show root table"}, true), 0);
  EXPECT_EQ(stdout_, layoutOf(scratch_, "world.j") + layoutOf(scratch_, "extra.j"));
}

class EntityBombTest : public ProgramFolder {};

// 130 KB of JML whose entity references would expand to a gigabyte: refused before anything is imported, and
// the volume stays as it was.
TEST_F(EntityBombTest, IsRefusedWithItsReasonAndTheVolumeIsUnchanged) {
  ASSERT_EQ(spawn(JDS_DATABASES, {"scene", "world.j"}, false), 0);
  std::string references;
  for (int copy = 0; copy < 10000; ++copy) references += "&a;";
  std::ofstream(scratch_ / "bomb.jml") << "<!DOCTYPE JObjects [<!ENTITY a \"" << std::string(100000, 'A')
                                       << "\">]>\n<JObjects majorVer=\"1\" minorVer=\"0\">\n<Clip name=\"BOMB\">"
                                       << "<mimeType>text/plain</mimeType><data>" << references
                                       << "</data></Clip>\n</JObjects>\n";
  const std::string before = readFile(scratch_ / "world.j");
  ASSERT_EQ(spawn(JDS_PROGRAM, {"rw", "world.j", "-c", "importXML bomb.jml"}, true), 0);
  EXPECT_EQ(stdout_, "Failed to open XML file bomb.jml\n");
  EXPECT_NE(stderr_.find("XML entities expand to more than 1048576 bytes"), std::string::npos) << stderr_;
  EXPECT_TRUE(readFile(scratch_ / "world.j") == before);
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
  EXPECT_NE(screen.find("> JDS Help:\r\n\r\nshow root table "), std::string::npos) << screen;
  fs::remove_all(folder);
}

// Ctrl-C at the prompt abandons the line being typed; the work done before it is kept by the normal end.
class InterruptTest : public ProgramFolder {};

// The shell runs in a session of its own whose controlling terminal is a new one, so that what is typed there
// goes through the terminal's line discipline, Ctrl-C included.
TEST_F(InterruptTest, CtrlCAtThePromptAbandonsTheLineAndKeepsTheWork) {
  std::ofstream(scratch_ / "notes.txt") << "kept\n";
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  ASSERT_EQ(grantpt(terminal), 0);
  ASSERT_EQ(unlockpt(terminal), 0);
  const std::string shellSide = ptsname(terminal);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // A new session, whose first terminal opened becomes its controlling terminal.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, shellSide.c_str(), O_RDWR, 0);
  posix_spawn_file_actions_adddup2(&actions, 0, 1);
  posix_spawn_file_actions_addopen(&actions, 2, (folder_ / "run.err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addclose(&actions, terminal);
  posix_spawn_file_actions_addchdir_np(&actions, scratch_.c_str());
  std::vector<std::string> arguments{"jds", "newfile", "db.j"};
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::string configuration = "JIF_CONFIG_FILE=" + (folder_ / "config").string();
  std::vector<char*> envp{configuration.data()};
  for (char** entry = environ; *entry; ++entry) envp.push_back(*entry);
  envp.push_back(nullptr);
  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, JDS_PROGRAM, &actions, &attributes, argv.data(), envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);

  std::string screen;
  // Reads what the shell shows until the text has appeared that many times; false when it ended first.
  auto waitFor = [&](const std::string& text, int times) {
    char buffer[512];
    for (;;) {
      int seen = 0;
      for (size_t at = screen.find(text); at != std::string::npos; at = screen.find(text, at + 1)) ++seen;
      if (seen >= times) return true;
      const ssize_t got = read(terminal, buffer, sizeof buffer);
      if (got <= 0) return false;
      screen.append(buffer, got);
    }
  };
  auto type = [&](const std::string& text) {
    return write(terminal, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  };
  ASSERT_TRUE(waitFor("> ", 1)) << screen;
  ASSERT_TRUE(type("import notes.txt\n"));
  ASSERT_TRUE(waitFor("> ", 2)) << screen;
  ASSERT_TRUE(type("delete NOTES"));
  ASSERT_TRUE(waitFor("delete NOTES", 1)) << screen;
  ASSERT_TRUE(type("\x03"));
  ASSERT_TRUE(waitFor("> ", 3)) << screen;
  ASSERT_TRUE(type("display clip NOTES\n"));
  ASSERT_TRUE(waitFor("> ", 4)) << screen;
  ASSERT_TRUE(type("quit\n"));
  waitFor("(the terminal closes)", 1);
  close(terminal);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_NE(screen.find("delete NOTES^C\r\n> display clip NOTES\r\n<<< NOTES - text/plain\r\nkept\r\n"),
            std::string::npos)
      << screen;
  EXPECT_EQ(screen.find("Deleting"), std::string::npos) << screen;

  ASSERT_EQ(spawn(JDS_PROGRAM, {"r", "db.j", "-c", "display clip NOTES"}, true), 0);
  EXPECT_EQ(stdout_, "<<< NOTES - text/plain\nkept\n\n<<< (end of stream)\n");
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
