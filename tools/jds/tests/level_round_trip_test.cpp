// A generated level of a few thousand objects of every kind that JML carries, imported by jds into a fresh
// database and exported again: the export is byte for byte the document that the shell has always written for
// it (its size and FNV-1a hash are kept here), and both runs print what a user expects.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "jkit_testing/program_location.h"
#include "jml_level.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr unsigned int kBlocks = 150;
constexpr size_t kExportBytes = 2100920;
constexpr uint64_t kExportHash = 0x21d0b0dc85cb75f3ull;

std::string readFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

uint64_t fnv1a(const std::string& bytes) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (const char byte : bytes) {
    hash ^= static_cast<unsigned char>(byte);
    hash *= 0x100000001b3ull;
  }
  return hash;
}

unsigned int linesStartingWith(const std::string& text, const std::string& start) {
  unsigned int count = 0;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) count += line.rfind(start, 0) == 0 ? 1 : 0;
  return count;
}

class LevelRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/jds-level-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Runs jds in the folder; its exit code, or -1 when it did not exit. Its outputs go to out_ and err_.
  int jds(const std::vector<std::string>& words) {
    const std::string outPath = (folder_ / "run.out").string();
    const std::string errPath = (folder_ / "run.err").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> arguments{JDS_PROGRAM};
    arguments.insert(arguments.end(), words.begin(), words.end());
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const fs::path previous = fs::current_path();
    fs::current_path(folder_);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, JDS_PROGRAM, &actions, nullptr, argv.data(), environ);
    fs::current_path(previous);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned != 0 || waitpid(child, &status, 0) != child) return -1;
    out_ = readFile(outPath);
    err_ = readFile(errPath);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  fs::path folder_;
  std::string out_;
  std::string err_;
};

TEST_F(LevelRoundTrip, ImportAndExportOfEveryKindWriteTheSameDocumentAsEver) {
  ASSERT_TRUE(JmlLevel::write((folder_ / "level.jml").string(), kBlocks));

  ASSERT_EQ(jds({"newfile", "level.j", "-c", "importXML level.jml"}), 0) << err_;
  EXPECT_EQ(out_, "Imported XML with 0 error(s) and " + std::to_string(kBlocks) + " warning(s)\n");
  // The first of each portal pair cannot find the second yet, which is made whole from the second side.
  EXPECT_EQ(linesStartingWith(err_, "warning|xml|Couldn't locate referenced object type 'PortalInstance'"), kBlocks);
  EXPECT_EQ(linesStartingWith(err_, ""), kBlocks) << err_.substr(0, 2000);

  ASSERT_EQ(jds({"level.j", "-c", "exportXML level-out.jml"}), 0) << err_;
  EXPECT_EQ(out_, "Succeeded in exporting XML to level-out.jml\n");
  EXPECT_EQ(err_, "");
  const std::string exported = readFile(folder_ / "level-out.jml");
  EXPECT_EQ(linesStartingWith(exported, "  <") - linesStartingWith(exported, "  </"),
            kBlocks * JmlLevel::kObjectsPerBlock);
  EXPECT_EQ(exported.size(), kExportBytes);
  EXPECT_EQ(fnv1a(exported), kExportHash);
}

}  // namespace
