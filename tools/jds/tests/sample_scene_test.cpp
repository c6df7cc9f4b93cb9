// The demo's sample scene: its generator still writes the shipped document, and the document reads into a
// fresh database whole, which "exportXML" writes back byte for byte.
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "jds/command_language.h"
#include "jkit_testing/program_location.h"
#include "jserver/kinds.h"
#include "jserver/mesh.h"
#include "jserver/texture.h"
#include "jserverhelpers/xml_unpacker.h"

// Each test runs in a scratch folder that the fixture makes before it and removes after it. One
// test runs the generator as a child process and compares its output file with the shipped one.
// The other unpacks the shipped document into a new database, follows links between the objects
// found there, then exports and compares the text. Both comparisons take whole files as raw bytes,
// so a changed line ending or blank is enough to fail them.
extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string textOf(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

class SampleSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* base = getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp replaces the X's inside this string, so it holds
    // the real folder name only after the call.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/jds-sample-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }

  void TearDown() override { fs::remove_all(folder_); }

  // What "exportXML" writes, and prints.
  std::string exported(std::string& printed) {
    const std::string path = (folder_ / "exported.jml").string();
    // The parsed command is fetched through currentCommand(), so parsing has to come before
    // executeCommand. The quotes keep a path with blanks in one piece.
    EXPECT_TRUE(parseCommand(("exportXML \"" + path + "\"").c_str()));
    ::testing::internal::CaptureStdout();
    executeCommand(currentCommand());
    printed = ::testing::internal::GetCapturedStdout();
    return textOf(path);
  }

  fs::path folder_;
};

TEST_F(SampleSceneTest, TheGeneratorStillWritesTheShippedDocument) {
  const std::string out = (folder_ / "sample_scene.jml").string();
  const std::string config = "JIF_CONFIG_FILE=" + (folder_ / "config").string();
  char* argv[] = {const_cast<char*>("jds_sample_scene"), const_cast<char*>(out.c_str()), nullptr};
  // This is the child's whole environment: nothing is inherited from the test run, and its
  // configuration file lies in the scratch folder.
  char* envp[] = {const_cast<char*>(config.c_str()), nullptr};
  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, JDS_SAMPLE_SCENE_PROGRAM, nullptr, nullptr, argv, envp), 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // WEXITSTATUS means something only after a normal exit, so a child killed by a signal fails on
  // the first half.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(textOf(out), textOf(JDS_SAMPLE_SCENE));
}

TEST_F(SampleSceneTest, TheDocumentReadsIntoAFreshDatabaseWholeAndWritesBackByteForByte) {
  // The unpacker is given only the document's path, yet the objects are looked up in this
  // database, so it must be open before unpack() runs.
  const J::Database database =
      J::Database::open((folder_ / "sample.j").c_str(), J::Database::kReadModifyCreate);
  ASSERT_TRUE(database.valid());
  JServerHelpers::JXmlUnpacker* unpacker = JServerHelpers::JXmlUnpacker::create(JDS_SAMPLE_SCENE);
  ASSERT_NE(unpacker, nullptr);
  unpacker->unpack();
  delete unpacker;

  const J::Zone hall = J::Zone::find("hall", database);
  ASSERT_TRUE(hall.valid());
  EXPECT_TRUE(hall.environment() == J::Environment::find("hall air", database));
  const J::Camera camera = J::Camera::find("camera", database);
  ASSERT_TRUE(camera.valid());
  EXPECT_TRUE(camera.group().zone() == hall);
  const J::Instance crate = J::Instance::find("crate", database);
  ASSERT_TRUE(crate.valid());
  EXPECT_TRUE(crate.geom() == J::Mesh::find("CRATE", database));
  EXPECT_EQ(J::Texture::find("PLANKS", database).levels(), 8u);
  const J::PortalInstance hallDoor = J::PortalInstance::find("hall door", database);
  const J::PortalInstance gardenDoor = J::PortalInstance::find("garden door", database);
  ASSERT_TRUE(hallDoor.valid() && gardenDoor.valid());
  // The link is checked from both sides, since one door could name the other without being named
  // back.
  EXPECT_TRUE(hallDoor.neighbour() == gardenDoor && gardenDoor.neighbour() == hallDoor);
  EXPECT_TRUE(gardenDoor.group().zone() == J::Zone::find("garden", database));

  std::string printed;
  // exported() also fills the printed text, so this statement must precede the check of that text.
  EXPECT_EQ(exported(printed), textOf(JDS_SAMPLE_SCENE));
  EXPECT_EQ(printed, "Succeeded in exporting XML to " + (folder_ / "exported.jml").string() + "\n");
}

}  // namespace
