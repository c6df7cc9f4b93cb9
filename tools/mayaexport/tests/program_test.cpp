// The converter run as a program: what it prints on each stream and its exit code for the command lines that
// end before Maya starts, for a start of Maya that fails, and for conversions with and without -v; a package
// model converts into a database that the data shell opens; a missing or truncated scene writes nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include "jkit_testing/config_environment.h"
#include "maya_fixture.h"

namespace {

// The configuration of every test of this program is a file of the run's own.
::testing::Environment* const kConfig = ::testing::AddGlobalTestEnvironment(new JkitTesting::ConfigEnvironment);

using MayaExportTesting::MayaTest;
using MayaExportTesting::ProgramRun;
using MayaExportTesting::exists;
using MayaExportTesting::usage;

class Program : public MayaTest {};

// An empty err means that nothing at all is expected on the error stream, not an error line
// without text. For such rows only the status tells a request for help, 0, from a bad option, 1.
struct EarlyEnd {
  std::vector<std::string> arguments;
  int status;
  std::string err;  // after "error|exporter|", when not empty
};

TEST_F(Program, CommandLinesThatEndBeforeMayaStarts) {
  // Options are handled from left to right and the first that ends the run decides. In the row
  // with "zone", -z takes its value and -h then ends the run with 0, before the -j that lacks its
  // number is reached. Words that begin with "-no" are let through even when unknown, so that row
  // fails only for want of a file name. A slash starts an option just as a dash does.
  const EarlyEnd cases[] = {
      {{}, 1, "Expected maya filename and/or batch file."},
      {{"-h"}, 0, ""},
      {{"-?", "-x"}, 0, ""},
      {{"scene.mb", "-z", "zone", "-h", "-j"}, 0, ""},
      {{"--help"}, 0, ""},
      {{"-b"}, 1, "Base J filename expected after option 'b'"},
      {{"-d"}, 1, "Directory expected after option 'd'"},
      {{"-f"}, 1, "Batch filename expected after option 'f'"},
      {{"-j"}, 1, "Joint limit must be specified for -j option."},
      {{"-k"}, 1, "Joint limit must be specified for -k option."},
      {{"-o"}, 1, "Output filename expected after option 'o'"},
      {{"-q"}, 1, "Value between 1 and 5 must be specified for -q option."},
      {{"-z"}, 1, "Zone name expected after option 'z'"},
      {{"-q", "6", "scene.mb"}, 1, "Value between 1 and 5 must be specified for -q option."},
      {{"-q", "two", "scene.mb"}, 1, "Value between 1 and 5 must be specified for -q option."},
      {{"-q", "0", "scene.mb"}, 1, "Value between 1 and 5 must be specified for -q option."},
      {{"-nofoo", "-nolightsX"}, 1, "Expected maya filename and/or batch file."},
      {{"a.mb", "b.mb"}, 1, "Unrecognised parameter '.'"},
      {{"-f", "missing.txt", "scene.mb"}, 1, "Failed to open batch filename 'missing.txt'"},
      {{"-x", "scene.mb"}, 1, ""},
      {{"-"}, 1, ""},
      {{"/"}, 1, ""},
      {{"/nosuchoption", "scene.mb"}, 1, ""},
      {{"/q", "9", "scene.mb"}, 1, "Value between 1 and 5 must be specified for -q option."},
  };
  for (const EarlyEnd& early : cases) {
    // Joined only to name the command line in a failure message.
    std::string line;
    for (const std::string& argument : early.arguments) line += argument + " ";
    const ProgramRun run = convert(early.arguments);
    EXPECT_EQ(run.status, early.status) << line;
    // The usage text goes to the output stream in every row, for errors as well as for help. Only
    // the reason for an error goes to the error stream.
    EXPECT_EQ(run.out, usage()) << line;
    EXPECT_EQ(run.err, early.err.empty() ? "" : "error|exporter|" + early.err + "\n") << line;
  }
  EXPECT_EQ(filesLeft(), std::vector<std::string>{});
}

TEST_F(Program, AFailedStartOfMayaEndsWith99) {
  const std::string scene = writeScene("scene.gltf");
  // The converter is a process of its own and inherits this variable, so it is set before the run
  // and removed straight after it, or later runs started from this process would fail too.
  setenv("MAYAAPI_TEST_FAIL_INITIALIZE", "1", 1);
  const ProgramRun run = convert({"-v", "scene.gltf"});
  unsetenv("MAYAAPI_TEST_FAIL_INITIALIZE");
  EXPECT_EQ(run.status, 99);
  // The progress stops after its first line: "Initialised Maya." is missing, which places the
  // failure inside the start itself.
  EXPECT_EQ(run.out, "info|exporter|Initialising Maya, please wait...\n");
  EXPECT_EQ(run.err, "MLibrary::initialize: (kLicenseFailure): Licensing failure (the library did not start)\n");
}

TEST_F(Program, AConversionPrintsItsStepsWithVerboseAndOnlyItsProblemsWithout) {
  writeScene("scene.gltf");
  // Mixes a value attached to its option, "-j3", with values given separately, as for -b and -q.
  const ProgramRun verbose = convert({"-b", path("base.j"), "-c", "-j3", "-v", "-q", "1", "scene.gltf"});
  EXPECT_EQ(verbose.status, 0) << verbose.err;
  EXPECT_EQ(verbose.err, "");
  // The whole output is compared, order included, so a line added or moved anywhere on this way
  // through the exporter has to be changed here as well. The quality is reported while the options
  // are read, before Maya starts; the joint count only once Maya is up. The names show that the
  // relative scene name was made absolute and that the output took its name with the ending "j".
  EXPECT_EQ(verbose.out, "info|exporter|-q setting Animation Sampling Quality to '1'\n"
                         "info|exporter|Initialising Maya, please wait...\n"
                         "info|exporter|Initialised Maya.\n"
                         "info|exporter|Setting joint-per-vertex count to 3\n"
                         "info|exporter|Setting units to centimeters.\n"
                         "info|exporter|Opening Maya file '" + path("scene.gltf") + "'...\n"
                         "info|exporter|Opened Maya file.\n"
                         "info|exporter|Exporting to J file '" + path("scene.j") + "'\n"
                         "info|exporter|Searching for Base J file\n"
                         "info|exporter|\tTrying User setting Base J file '" + path("base.j") + "'\n"
                         "info|exporter|Using Base J file '" + path("base.j") + "'\n"
                         "info|exporter|Exporting '|box'\n"
                         "info|exporter|Creating Group 'box'\n"
                         "info|exporter|Exporting '|box|boxShape'\n"
                         "info|exporter|Exporting Mesh 'boxShape' - Transform node 'box'\n"
                         "info|exporter|Created shader 'material1'\n"
                         "info|exporter|diffuse -> \n"
                         "info|exporter|1.000000 1.000000 1.000000 1.000000\n"
                         "info|exporter|ambient -> \n"
                         "info|exporter|0.000000 0.000000 0.000000 1.000000\n"
                         "info|exporter|emissive -> \n"
                         "info|exporter|0.000000 0.000000 0.000000 1.000000\n"
                         "info|exporter|Completed J file export for '" + path("scene.j") + "'\n"
                         "info|exporter|Shutting down Maya\n"
                         "info|exporter|Exporter finished.\n");
  EXPECT_TRUE(exists(path("scene.j")));
  // The output option comes after the scene here, so the file name need not be the last argument.
  const ProgramRun quiet = convert({"-b", path("base.j"), "scene.gltf", "-o", "quiet.j"});
  EXPECT_EQ(quiet.status, 0) << quiet.err;
  EXPECT_EQ(quiet.out, "");
  EXPECT_EQ(quiet.err, "");
  // The base database is in the same folder but is not listed: filesLeft leaves it out.
  EXPECT_EQ(filesLeft(), (std::vector<std::string>{"quiet.j", "scene.gltf", "scene.j"}));
}

TEST_F(Program, ClampedJointLimitsAreErrorsThatFailTheFirstFileAfterItIsWritten) {
  writeScene("scene.gltf");
  writeScene("second.gltf");
  // The attached and the separate form of -j must act alike. The count is kept between 1 and 4, so
  // 0 becomes 1 and 9 becomes 4, whereas a 0 for -k sets no limit at all.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"-j0"}, "Joint count of less than 1 specified. Clamping to 1."},
      {{"-j", "0"}, "Joint count of less than 1 specified. Clamping to 1."},
      {{"-j9"}, "Joint count too large. Clamping to 4."},
      {{"-j", "9"}, "Joint count too large. Clamping to 4."},
      {{"-k", "0"}, "Joint count of less than 1 specified. Not setting a Joint limit."},
  };
  for (const auto& [options, error] : cases) {
    std::vector<std::string> arguments = options;
    writeFile(path("batch.txt"), "scene.gltf\nsecond.gltf\n");
    arguments.insert(arguments.end(), {"-b", path("base.j"), "-f", "batch.txt"});
    const ProgramRun run = convert(arguments);
    EXPECT_EQ(run.status, 1) << error;
    EXPECT_EQ(run.out, "");
    // The complaint about the option comes first and does not stop the run. The error in the log
    // then makes the export of the first file count as failed once it is done, which gives the
    // second line, and the batch ends there.
    EXPECT_EQ(run.err, "error|exporter|" + error + "\nerror|exporter|Problem exporting J file '" + path("scene.j") +
                           "'\n");
    EXPECT_TRUE(exists(path("scene.j"))) << "the first file is written all the same";
    EXPECT_FALSE(exists(path("second.j"))) << "and the second is not converted";
    // Removed so that the next round's check can only be met by a file which that round wrote.
    unlink(path("scene.j").c_str());
  }
}

TEST_F(Program, APlainAbsolutePathIsTheMayaFileAndTwoSlashesMakeOneAbsolutePath) {
  const std::string scene = writeScene("scene.gltf");
  // A slash can also begin an option, as in "/q", so an absolute path has to be recognised as a
  // file name and not read as an option.
  ProgramRun run = convert({"-b", path("base.j"), scene});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(exists(path("scene.j")));
  // Without this the last check would be satisfied by the output of the first run.
  unlink(path("scene.j").c_str());
  run = convert({"-b", path("base.j"), "-v", "/" + scene});
  EXPECT_EQ(run.status, 0) << run.err;
  // The argument began with two slashes, but the path that is opened has one.
  EXPECT_NE(run.out.find("Opening Maya file '" + scene + "'..."), std::string::npos) << run.out;
  EXPECT_TRUE(exists(path("scene.j")));
}

TEST_F(Program, AMissingOrTruncatedSceneFailsAndWritesNothing) {
  const std::string whole = MayaTesting::gltfText({MayaTesting::GltfNode{"n"}});
  // A third of a valid file: it exists and can be read, but its JSON breaks off, so it fails in
  // parsing where the other scene fails in opening.
  writeFile(path("cut.gltf"), whole.substr(0, whole.size() / 3));
  for (const char* scene : {"missing.gltf", "cut.gltf"}) {
    const ProgramRun run = convert({"-b", path("base.j"), scene});
    EXPECT_EQ(run.status, 1) << scene;
    EXPECT_EQ(run.out, "");
    const std::string error = "error|exporter|Failed to open Maya file'" + path(scene) + "'\n";
    // Guards the subtraction in the next line, which would wrap round to a huge offset if the
    // output were shorter than the expected ending.
    ASSERT_GE(run.err.size(), error.size()) << run.err;
    EXPECT_EQ(run.err.substr(run.err.size() - error.size()), error) << run.err;
    // rfind with position 0 looks at the start of the text only. The output is checked at its
    // beginning and its end, and the reason in brackets between them, which depends on the scene,
    // is left open.
    EXPECT_EQ(run.err.rfind(path(scene) + ": (kFailure): Unexpected Internal Failure (", 0), 0u) << run.err;
  }
  EXPECT_EQ(filesLeft(), std::vector<std::string>{"cut.gltf"});
}

// Runs the converter with its standard error stream on a terminal; what the terminal showed.
std::string terminalErrors(const std::vector<std::string>& arguments, const std::string& folder, int& status) {
  // A pseudo-terminal: this side is read here, and the child gets the other as its error stream,
  // so it finds a real terminal there. O_NOCTTY keeps the terminal from becoming the controlling
  // one of a process.
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  // Returns before status is set, so the caller keeps its own starting value, -1, and the test
  // fails with this text.
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return "no terminal";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  // Only the child opens this side. If the parent held it open as well, the read loop below would
  // not end when the child exits.
  posix_spawn_file_actions_addopen(&actions, 2, ptsname(master), O_RDWR | O_NOCTTY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  // posix_spawn wants writable, null-terminated arguments. The copies own that memory, and the
  // list must be complete before the pointers are taken, since a later insertion could move the
  // strings.
  std::vector<std::string> copies = arguments;
  copies.insert(copies.begin(), MAYA65TOJ_PROGRAM);
  std::vector<char*> argv;
  for (std::string& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  std::string shown;
  if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    char buffer[4096];
    // The reads end when the child has closed the terminal's other side.
    for (ssize_t got; (got = read(master, buffer, sizeof buffer)) > 0;) shown.append(buffer, static_cast<size_t>(got));
    int result = 0;
    // Waited for only after everything has been read: a child that fills the terminal's buffer
    // blocks until someone reads it, and waiting first could then hang both.
    waitpid(child, &result, 0);
    // A child ended by a signal has no exit code and gives -1.
    status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  close(master);
  return shown;
}

TEST_F(Program, ATerminalShowsTheProgressOfEachFile) {
  const std::string scene = writeScene("scene.gltf");
  int status = -1;
  const std::string shown = terminalErrors({"-b", path("base.j"), "scene.gltf"}, dir_, status);
  EXPECT_EQ(status, 0) << shown;
  // The carriage return at the front puts each new state over the last one on the same line.
  const std::string title = "\rExporting " + scene + " [";
  // The bar is 40 characters wide, so one path done out of two gives 20 of them and 50%. The bar
  // is drawn without -v. The final line feed arrives as "\r\n" because a terminal by default adds
  // the carriage return on output.
  EXPECT_EQ(shown, title + "........................................]   0%" + title +
                       "####################....................]  50%" + title +
                       "########################################] 100%\r\n")
      << "the walk's two paths, the box and its shape";
}

TEST_F(Program, APackageModelConvertsIntoADatabaseThatTheDataShellOpens) {
  const std::string model = std::string(HOSTSCENE_MODELS) + "/glTF2/BoxTextured-glTF/BoxTextured.gltf";
  // The model comes from an installed package, so a machine without it skips the test instead of
  // failing it.
  if (!exists(model)) GTEST_SKIP() << model;
  const ProgramRun run = convert({"-b", path("base.j"), "-o", "box.j", model});
  ASSERT_EQ(run.status, 0) << run.err;
  // The model's map is no square of a power of two, and the base database's default is no mip image.
  const std::string map = "warning|textureCreator|Image 'CESIUMLOGOFLAT (" + std::string(HOSTSCENE_MODELS) +
                          "/glTF2/BoxTextured-glTF/.\\CesiumLogoFlat.png)' is not a valid mip level (211 x 211: a "
                          "level is a square whose side is a power of two)\n";
  // Both lines are warnings, and the status above is still 0: unlike logged errors, they do not
  // fail the conversion. 211 lies between 128 and 256, so the square map is no valid level.
  EXPECT_EQ(run.err, map + "warning|textureCreator|Database Default clip is not a valid mipLevel - using internal "
                                 "default texture\n");
  // A separate program reads the result, which shows that the file is complete once the converter
  // has ended.
  const ProgramRun opened = MaxHostTesting::runProgram({JDS_PROGRAM, "r", path("box.j"), "-c", "list zone"}, dir_);
  EXPECT_EQ(opened.status, 0) << opened.err;
  EXPECT_EQ(filesLeft(), std::vector<std::string>{"box.j"});
}

}  // namespace
