// The demo's sample scene: its generator still writes the shipped document, and the document reads into a
// fresh database whole and writes back byte for byte.
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "jserver/concept.h"
#include "jserver/kinds.h"
#include "jserver/mesh.h"
#include "jserver/object_iterator.h"
#include "jserver/texture.h"
#include "jserverhelpers/xml_handler.h"
#include "jserverhelpers/xml_packer.h"
#include "jserverhelpers/xml_registrar.h"
#include "jserverhelpers/xml_unpacker.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string textOf(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

void packParents(const char* value) {
  for (const char* type : {"Instance", "Group"}) {
    JServerHelpers::JXmlRegistrar::instance()->handlerForTypeName(type)->setOption("PackParents", value);
  }
}

class SampleSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/jds-sample-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }

  void TearDown() override { fs::remove_all(folder_); }

  // Every object that a concept names, with what it refers to and its parents first.
  std::string packed() {
    JServerHelpers::JXmlPacker* packer = JServerHelpers::JXmlPacker::create();
    packParents("yes");
    for (J::ObjectIterator objects = J::ObjectIterator::create(J::Concept()); objects.valid(); objects.next()) {
      if (J::Concept(objects.current()).valid()) packer->pack(objects.current());
    }
    packParents("no");
    const fs::path path = folder_ / "packed.jml";
    EXPECT_TRUE(packer->writeFile(path.c_str()));
    delete packer;
    return textOf(path);
  }

  fs::path folder_;
};

TEST_F(SampleSceneTest, TheGeneratorStillWritesTheShippedDocument) {
  const std::string out = (folder_ / "sample_scene.jml").string();
  const std::string config = "JIF_CONFIG_FILE=" + (folder_ / "config").string();
  char* argv[] = {const_cast<char*>("jds_sample_scene"), const_cast<char*>(out.c_str()), nullptr};
  char* envp[] = {const_cast<char*>(config.c_str()), nullptr};
  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, JDS_SAMPLE_SCENE_PROGRAM, nullptr, nullptr, argv, envp), 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(textOf(out), textOf(JDS_SAMPLE_SCENE));
}

TEST_F(SampleSceneTest, TheDocumentReadsIntoAFreshDatabaseWholeAndWritesBackByteForByte) {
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
  EXPECT_EQ(J::Texture::find("RED", database).levels(), 3u);
  const J::PortalInstance hallDoor = J::PortalInstance::find("hall door", database);
  const J::PortalInstance gardenDoor = J::PortalInstance::find("garden door", database);
  ASSERT_TRUE(hallDoor.valid() && gardenDoor.valid());
  EXPECT_TRUE(hallDoor.neighbour() == gardenDoor && gardenDoor.neighbour() == hallDoor);
  EXPECT_TRUE(gardenDoor.group().zone() == J::Zone::find("garden", database));

  EXPECT_EQ(packed(), textOf(JDS_SAMPLE_SCENE));
}

}  // namespace
