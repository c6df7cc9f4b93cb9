// Scenes that the reader dies on, through both programs: each ends the run with the failure and the error naming
// the file and the signal, leaves the earlier output byte for byte and no core file.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "maya_fixture.h"

namespace {

using MayaExportTesting::ProgramRun;
using MayaExportTesting::readFile;

const char* const kCrashing[] = {"collada_positions_counted_empty", "collada_interpolation_given_as_input"};

std::string withoutLibraryLines(const std::string& text) {
  return std::regex_replace(text, std::regex("(info\\|utils\\|)?Loaded library '[^']*'\n"), "");
}

class CrashingReader : public MayaExportTesting::MayaTest {
 protected:
  ProgramRun run(const std::vector<std::string>& arguments) const {
    ProgramRun done = MaxHostTesting::runProgram(arguments, dir_);
    done.err = withoutLibraryLines(done.err);
    return done;
  }
};

TEST_F(CrashingReader, BothProgramsFailWithALineNamingTheFileAndLeaveTheOutput) {
  writeScene("good.gltf");
  ASSERT_EQ(convert({"-b", path("base.j"), "-o", "out.j", "good.gltf"}).status, 0);
  const std::string earlier = readFile(path("out.j"));
  for (const char* crashing : kCrashing) {
    SCOPED_TRACE(crashing);
    writeFile(path("scene.dae"), readFile(std::string(HOSTSCENE_FUZZ_CORPUS) + "/" + crashing).substr(1));
    const std::string died = ": the scene reader died on the file, of signal SIG";

    const ProgramRun exported = run({JMAXHOST_PROGRAM, "--batch", "--prop", "DoBatchExport=", "--prop",
                                     "JBaseFilename=" + path("base.j"), "scene.dae", "out.j"});
    EXPECT_EQ(exported.status, 2);
    EXPECT_EQ(exported.err.rfind("jmaxhost: scene.dae" + died, 0), 0u) << exported.err;
    EXPECT_EQ(exported.err.find('\n'), exported.err.size() - 1) << "one line: " << exported.err;

    // The converter tells the reason as it tells any file that does not open: the status line, then the error.
    const ProgramRun converted = convert({"-b", path("base.j"), "-o", "out.j", "scene.dae"});
    EXPECT_EQ(converted.status, 1);
    const std::string failed = "\nerror|exporter|Failed to open Maya file'" + path("scene.dae") + "'\n";
    EXPECT_EQ(converted.err.rfind(path("scene.dae") + ": (kFailure): Unexpected Internal Failure (" + path("scene.dae") + died, 0), 0u)
        << converted.err;
    ASSERT_GT(converted.err.size(), failed.size());
    EXPECT_EQ(converted.err.find('\n'), converted.err.size() - failed.size()) << converted.err;
    EXPECT_EQ(converted.err.substr(converted.err.size() - failed.size()), failed) << converted.err;

    EXPECT_TRUE(readFile(path("out.j")) == earlier) << "the earlier output changed";
    EXPECT_EQ(filesLeft(), (std::vector<std::string>{"good.gltf", "out.j", "scene.dae"})) << "no core, no temporary";
  }
}

}  // namespace
