// The builds for each Maya API version: every program prints the usage that names mayaToJ, and every plug-in
// module gives its API version.
#include <gtest/gtest.h>

#include <memory>

#include "jkit_testing/program_location.h"
#include "maya_fixture.h"
#include "mayaapi/plugin_module.h"

namespace {

using MayaExportTesting::MayaTest;

class Builds : public MayaTest {};

TEST_F(Builds, EachBuildNamesItsApiVersionAndPrintsTheSameUsage) {
  const struct {
    const char* build;
    const char* version;
  } builds[] = {{"maya65ToJ", "650"}, {"maya5ToJ", "500"}, {"maya45ToJ", "450"},
                {"maya4ToJ", "400"},  {"maya3ToJ", "300"}, {"mayaToJ", "250"}};
  for (const auto& build : builds) {
    SCOPED_TRACE(build.build);
    const std::string program = std::string(MAYA_BUILDS_DIR) + "/" + build.build;
    const MaxHostTesting::ProgramRun run = MaxHostTesting::runProgram({program, "-h"}, dir_);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, MayaExportTesting::usage());
    std::string error;
    const std::unique_ptr<MayaHost::PluginModule> module = MayaHost::PluginModule::load(program + ".so", error);
    ASSERT_TRUE(module) << error;
    ASSERT_TRUE(module->apiVersion());
    EXPECT_STREQ(module->apiVersion(), build.version);
  }
}

}  // namespace
