// Where a run writes: the output with a small-letter extension, refused when write-protected (also for root)
// or held by another writer, writable when its base was read-only, the base itself as output; a failed save
// leaves the earlier output byte for byte and no temporary file; a log that cannot be opened gives its box
// and the run goes on.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "export_fixture.h"
#include "level_scene.h"
#include "jsys/file.h"
#include "jsys/file_test_hooks.h"

namespace {

using ExportTesting::ExportTest;
using ExportTesting::exists;
using ExportTesting::exporterLines;
using ExportTesting::readFile;
using MaxHostTesting::ScriptedAnswers;

class OutputFile : public ExportTest {
 protected:
  // A batch scene whose base file is given.
  void useBase(const std::string& base) {
    scene.setTextProperty("DoBatchExport", "1");
    scene.setTextProperty("JBaseFilename", base);
  }
  int run(const std::string& output) {
    ScriptedAnswers answers(std::vector<std::string>{"OK"});
    const int result = exportScene(scene, output, TRUE);
    transcript = answers.transcript();
    return result;
  }
  bool opensAsDatabase(const std::string& file) {
    const J::Database database = J::Database::open(file.c_str(), J::Database::kRead);
    return database.valid();
  }
  static mode_t mode(const std::string& file) {
    struct stat status;
    return stat(file.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
  }

  ExportTesting::LevelScene scene;
  std::string transcript;
};

TEST_F(OutputFile, TheExtensionIsWrittenInSmallLetters) {
  useBase(path("base.j"));
  EXPECT_EQ(run(path("Level.J")), 1);
  EXPECT_TRUE(exists(path("Level.j")));
  EXPECT_FALSE(exists(path("Level.J")));
  EXPECT_TRUE(opensAsDatabase(path("Level.j")));
  ASSERT_EQ(mkdir(path("Sub.Dir").c_str(), 0755), 0);
  EXPECT_EQ(run(path("Sub.Dir/LEVEL")), 1) << "a last component without '.' keeps its letters";
  EXPECT_TRUE(exists(path("Sub.Dir/LEVEL")));
  EXPECT_EQ(filesLeft(), (std::vector<std::string>{"JExport.log", "Level.j", "Sub.Dir", "base.j"}));
}

TEST_F(OutputFile, AWriteProtectedOutputIsRefusedEvenForRoot) {
  useBase(path("base.j"));
  writeFile(path("level.j"), "protected");
  ASSERT_EQ(chmod(path("level.j").c_str(), 0444), 0);
  EXPECT_EQ(run(path("level.j")), 0);
  EXPECT_EQ(readFile(path("level.j")), "protected");
  EXPECT_EQ(exporterLines(path("JExport.log")).back(),
            "error|exporter|Cannot copy Base J file because output file '" + path("level.j") +
                "' exists and is write protected");
}

TEST_F(OutputFile, AReadOnlyBaseGivesAWritableOutputAndStaysAsItWas) {
  useBase(path("base.j"));
  ASSERT_EQ(chmod(path("base.j").c_str(), 0444), 0);
  EXPECT_EQ(run(path("level.j")), 1);
  EXPECT_EQ(mode(path("level.j")), 0644u);
  EXPECT_EQ(mode(path("base.j")), 0444u);
  EXPECT_TRUE(readFile(path("base.j")) == baseBytes_);
}

TEST_F(OutputFile, TheBaseFileItselfAsOutputIsExportedInto) {
  useBase(path("base.j"));
  EXPECT_EQ(run(path("base.j")), 1);
  EXPECT_TRUE(opensAsDatabase(path("base.j")));
  EXPECT_FALSE(readFile(path("base.j")) == baseBytes_) << "the run's concepts were saved into it";
  EXPECT_EQ(filesLeft(), (std::vector<std::string>{"JExport.log", "base.j"}));
}

TEST_F(OutputFile, AnOutputThatAnotherWriterHoldsIsRefused) {
  useBase(path("base.j"));
  writeFile(path("level.j"), "held");
  JIF_FileHandle* held = JIF_Open(path("level.j").c_str(), 4);
  ASSERT_NE(held, JIF_INVALID_FILE);
  EXPECT_EQ(run(path("level.j")), 0);
  JIF_Close(held);
  EXPECT_EQ(readFile(path("level.j")), "held");
  EXPECT_EQ(exporterLines(path("JExport.log")).back(),
            "error|exporter|Cannot open J file '" + path("level.j") + "' for writing");
}

TEST_F(OutputFile, ABaseThatIsNoDatabaseOrAnOutputInNoFolderFailsTheRun) {
  writeFile(path("bad.j"), "no volume");
  useBase(path("bad.j"));
  EXPECT_EQ(run(path("level.j")), 0);
  EXPECT_EQ(exporterLines(path("JExport.log")).back(),
            "error|exporter|Base J file '" + path("bad.j") + "' is not a J volume");
  useBase(path("base.j"));
  EXPECT_EQ(run(path("missing/level.j")), 0) << "no temporary file can be made in a missing folder";
  EXPECT_EQ(filesLeft(), (std::vector<std::string>{"JExport.log", "bad.j", "base.j"}));
}

// Fails every write but the log's lines (which end in CR LF).
int32_t failDatabaseWrites(void*, JIF_FileHandle*, uint32_t, const void* buffer, int32_t count) {
  const char* bytes = static_cast<const char*>(buffer);
  return count >= 2 && bytes[count - 2] == '\r' && bytes[count - 1] == '\n' ? count : -1;
}

TEST_F(OutputFile, AFailedSaveLeavesTheEarlierOutputByteForByte) {
  useBase(path("base.j"));
  ASSERT_EQ(run(path("level.j")), 1);
  const std::string earlier = readFile(path("level.j"));
  JIF_SetWriteHook(failDatabaseWrites, nullptr);
  const int result = run(path("level.j"));
  JIF_SetWriteHook(nullptr, nullptr);
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(readFile(path("level.j")) == earlier) << "the earlier output changed";
  EXPECT_EQ(filesLeft(), (std::vector<std::string>{"JExport.log", "base.j", "level.j"}));
  const std::vector<std::string> lines = exporterLines(path("JExport.log"));
  EXPECT_NE(std::find(lines.begin(), lines.end(), "error|exporter|Failed to save J file '" + path("level.j") + "'"),
            lines.end());
}

TEST_F(OutputFile, ALogThatCannotBeOpenedGivesItsBoxAndTheRunGoesOn) {
  useBase(path("base.j"));
  ASSERT_EQ(mkdir(path("JExport.log").c_str(), 0755), 0);
  EXPECT_EQ(run(path("level.j")), 1);
  EXPECT_EQ(transcript,
            std::string("box \"J MAX Exporter Error\" (error icon, task-modal)\n  Failed to setup logging\n  buttons: [OK]\n") +
            "> OK\n" + ExportTesting::kLevelProgress);
  EXPECT_TRUE(opensAsDatabase(path("level.j")));
}

}  // namespace
