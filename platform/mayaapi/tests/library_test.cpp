// The stand-alone library and the scripting commands: the start fails through the test seam, the workspace
// gives its root folder (the open file's, else the current one) and its file rules, other commands fail; a
// status prints its text after the caller's.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <climits>

#include "gltf_nodes.h"
#include "jkit_testing/temporary_folder.h"
#include "mayaapi/MFileIO.h"
#include "mayaapi/MGlobal.h"
#include "mayaapi/MLibrary.h"

namespace {

std::vector<std::string> texts(const MStringArray& array) {
  std::vector<std::string> items;
  for (unsigned int i = 0; i < array.length(); ++i) items.push_back(array[i].text());
  return items;
}

TEST(Library, StartsUnlessTheTestSeamSaysOtherwise) {
  EXPECT_TRUE(MLibrary::initialize("maya65ToJ", false));
  setenv("MAYAAPI_TEST_FAIL_INITIALIZE", "1", 1);
  const MStatus failed = MLibrary::initialize("maya65ToJ", false);
  unsetenv("MAYAAPI_TEST_FAIL_INITIALIZE");
  EXPECT_EQ(failed.statusCode(), MStatus::kLicenseFailure);
  testing::internal::CaptureStderr();
  failed.perror("MLibrary::initialize");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "MLibrary::initialize: (kLicenseFailure): Licensing failure (the library did not start)\n");
}

TEST(Library, TheWorkspaceAnswersItsTwoQueries) {
  MFileIO::newFile(true);
  MStringArray result;
  ASSERT_TRUE(MGlobal::executeCommand("workspace -q -rd", result));
  char here[PATH_MAX];
  ASSERT_TRUE(getcwd(here, sizeof here));
  EXPECT_EQ(texts(result), std::vector<std::string>{here});
  const JkitTesting::TemporaryFolder folder;
  const std::string file = folder.file("scene.gltf");
  MayaTesting::writeGltf(file, {MayaTesting::GltfNode{"n"}});
  ASSERT_TRUE(MFileIO::open(file.c_str()));
  ASSERT_TRUE(MGlobal::executeCommand("workspace -q -rd", result));
  EXPECT_EQ(texts(result), std::vector<std::string>{folder.path()});
  ASSERT_TRUE(MGlobal::executeCommand("workspace -q -rtl", result));
  EXPECT_EQ(texts(result),
            (std::vector<std::string>{"scene", "images", "sourceImages", "textures", "renderData", "clips"}));
  EXPECT_EQ(MGlobal::executeCommand("file -q -sn", result).statusCode(), MStatus::kNotImplemented);
  EXPECT_EQ(result.length(), 0u);
  MFileIO::newFile(true);
}

}  // namespace
