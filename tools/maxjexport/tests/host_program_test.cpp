// jmaxhost run as a program with its exact output: the usage, the plug-in's answers, host errors (a plug-in
// that cannot be used, a scene the reader refuses: nothing is written), batch runs steered by a glTF scene's
// extras and by --prop, a scripted interactive run with its transcript, and an export of a package model
// into a base made by `jds newfile`, which `jds r` opens.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "jkit_testing/program_location.h"
#include "options_dialog_text.h"
#include "program_run.h"

namespace {

using MaxHostTesting::ProgramRun;
using MaxHostTesting::exists;
using MaxHostTesting::readFile;
using MaxHostTesting::runProgram;
using MaxHostTesting::withoutLibraryLines;

// The tests start the host as a child process inside a temporary directory and judge it by its
// exit status, its two output streams and the files it leaves there. The fixture writes the
// scenes, bases and answers under that directory, host() runs the program with it as working
// directory, and logLines() then reads the log back from it, so plain relative names work on both
// sides. Across the cases, status 0 means the work was done, 1 that an export failed, and 2 that
// the host stopped before exporting.
const char kModels[] = "/usr/share/assimp/models/glTF2";


// Every test gets its own directory, so a log or output file found there can only come from that
// test's own runs.
class HostProgram : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's in place, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/jmaxhost-test-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    dir_ = pattern;
  }
  // Write permission is given back first because rm cannot empty a directory that was left
  // read-only. The && lets a failure of either command fail the test.
  void TearDown() override { ASSERT_EQ(system(("chmod -R u+w " + dir_ + " && rm -rf " + dir_).c_str()), 0); }

  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  // Callers pass what follows the program name; the path is put in front here. Library lines are
  // taken out of the error stream because the tests compare it exactly, while status and standard
  // output stay as they came.
  ProgramRun host(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), JMAXHOST_PROGRAM);
    ProgramRun run = runProgram(arguments, dir_);
    run.err = withoutLibraryLines(run.err);
    return run;
  }
  // A database as `jds newfile` makes it.
  void makeBase(const std::string& name) { write(name, readFile(JEXPORT7_TEST_BASE)); }
  // Binary mode keeps databases and .glb data byte for byte. The stream is a temporary, closed at
  // the end of the statement, so the file is complete before a program is started on it.
  void write(const std::string& name, const std::string& text) { std::ofstream(path(name), std::ios::binary) << text; }
  // A glTF scene of a zone with a camera and a light, with the default scene's extras.
  void writeScene(const std::string& name, const std::string& extras) {
    // The extras are pasted in as raw JSON, so the caller must pass a valid value, "{}" when there
    // is nothing to say. The light states no intensity, which glTF then takes as 1; this is below
    // the 1.01 named in the warning that the tests expect for Omni01.
    write(name,
          "{\"asset\":{\"version\":\"2.0\"},\"extensionsUsed\":[\"KHR_lights_punctual\"],"
          "\"extensions\":{\"KHR_lights_punctual\":{\"lights\":[{\"type\":\"point\"}]}},"
          "\"cameras\":[{\"type\":\"perspective\",\"perspective\":{\"yfov\":0.8,\"znear\":0.1}}],"
          "\"scene\":0,\"scenes\":[{\"nodes\":[0],\"extras\":" + extras +
              "}],\"nodes\":[{\"name\":\"ZONE_Level\",\"children\":[1,2]},{\"name\":\"Camera01\",\"camera\":0},"
              "{\"name\":\"Omni01\",\"extensions\":{\"KHR_lights_punctual\":{\"light\":0}}}]}");
  }
  // Gives the exporter's lines in file order and drops those of other sources, so exact
  // comparisons do not depend on what else is logged.
  std::vector<std::string> logLines() {
    std::vector<std::string> lines;
    std::istringstream text(readFile(path("JExport.log")));
    for (std::string line; std::getline(text, line);) {
      // getline stops at the line feed and would leave the carriage return of a CRLF ending in the
      // string, where it would break the comparisons.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.find("|exporter|") != std::string::npos) lines.push_back(line);
    }
    return lines;
  }

  std::string dir_;
};

TEST_F(HostProgram, UsageAndItsErrors) {
  const ProgramRun help = host({"--help"});
  EXPECT_EQ(help.status, 0);
  // rfind with position 0 can match only at the start, so this is a prefix test. The rest of the
  // text is not fixed here, but the cases below reuse it whole.
  EXPECT_EQ(help.out.rfind("usage: jmaxhost [options] SCENE OUTPUT [SCENE OUTPUT ...]\n", 0), 0u);
  EXPECT_EQ(help.err, "");
  // The cases cover both an incomplete pair and a missing option value after a complete pair, so
  // having one valid scene and output does not hide a later mistake.
  const struct {
    std::vector<std::string> arguments;
    const char* error;
  } cases[] = {
      {{"--frobnicate", "a.gltf", "a.j"}, "unknown option '--frobnicate'"},
      {{"a.gltf"}, "a scene without its output file"},
      {{"a.gltf", "a.j", "b.gltf"}, "a scene without its output file"},
      {{}, "no scene to export"},
      {{"--prop", "JScale"}, "--prop needs NAME=VALUE, not 'JScale'"},
      {{"a.gltf", "a.j", "--zone"}, "option '--zone' needs a value"},
      {{"--describe", "a.gltf", "a.j"}, "--describe takes no scenes"},
  };
  for (const auto& c : cases) {
    const ProgramRun run = host(c.arguments);
    EXPECT_EQ(run.status, 2) << c.error;
    EXPECT_EQ(run.out, "") << c.error;
    // A usage error puts its message and then the very text that --help prints on the error
    // stream, leaving standard output empty.
    EXPECT_EQ(run.err, std::string("jmaxhost: ") + c.error + "\n" + help.out) << c.error;
  }
}

TEST_F(HostProgram, DescribeGivesThePluginsAnswers) {
  const ProgramRun run = host({"--describe"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  // The comparison is exact down to the blanks: an empty answer, as for OtherMessage1, still has
  // the space after its colon.
  EXPECT_EQ(run.out,
            "LibNumberClasses: 1\n"
            "LibDescription: J MAX file exporter\n"
            "LibVersion: 0x1B580D00\n"
            "class description 0:\n"
            "  IsPublic: 1\n"
            "  ClassName: JExport\n"
            "  Category: Vesk Export\n"
            "  SuperClassID: 0xA20\n"
            "  ClassID: (0xA3AB1517, 0xBE98C180)\n"
            "export object:\n"
            "  ExtCount: 1\n"
            "  Ext(0): j\n"
            "  LongDesc: J server database file\n"
            "  ShortDesc: J file\n"
            "  AuthorName: VeskSoft\n"
            "  CopyrightMessage: Copyright (c) VeskSoft\n"
            "  OtherMessage1: \n"
            "  OtherMessage2: \n"
            "  Version: 100\n"
            "  SupportsOptions(0, 0): 0\n");
}

TEST_F(HostProgram, APluginThatCannotBeUsedIsAHostError) {
  ProgramRun run = host({"--plugin", "/no/such/jexport7.so", "--describe"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "jmaxhost: cannot load the plug-in '/no/such/jexport7.so': Could not load library "
                     "'/no/such/jexport7.so': 2\n");
  // This library does exist and load, so the run gets past the first failure and stops at the
  // lookup of the entry point instead.
  run = host({"--plugin", MAXSDK_LIBRARY, "--describe"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, std::string("jmaxhost: cannot load the plug-in '") + MAXSDK_LIBRARY +
                         "': the plug-in has no entry point 'LibNumberClasses'\n");
}

TEST_F(HostProgram, AMissingOrTruncatedSceneWritesNothing) {
  // The base lies beside the outputs, so a missing base cannot be the reason that the good scene
  // is not exported.
  makeBase("class.j");
  const std::string model = readFile(std::string(kModels) + "/BoxTextured-glTF-Binary/BoxTextured.glb");
  // Without the model, the cut file would be empty, and the test would no longer be about a
  // truncated scene.
  ASSERT_FALSE(model.empty());
  // The first half keeps the file's beginning, so it still starts like a .glb and merely ends too
  // early.
  write("cut.glb", model.substr(0, model.size() / 2));
  writeScene("good.gltf", "{\"DoBatchExport\":\"1\"}");
  for (const char* scene : {"missing.gltf", "cut.glb"}) {
    // The good scene comes first on purpose: if scenes were read one at a time between exports,
    // first.j would exist by the time the bad one is refused.
    const ProgramRun run = host({"--batch", "good.gltf", "first.j", scene, "second.j"});
    EXPECT_EQ(run.status, 2) << scene;
    EXPECT_EQ(run.out, "") << scene;
    EXPECT_EQ(run.err.rfind("jmaxhost: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(scene), std::string::npos) << run.err;
    EXPECT_FALSE(exists(path("first.j"))) << scene;
    EXPECT_FALSE(exists(path("second.j"))) << scene;
    // The absence of a log shows that not even the first export was begun.
    EXPECT_FALSE(exists(path("JExport.log"))) << scene;
  }
}

// A failed batch run tells why on the terminal, also when its log file cannot be made.
TEST_F(HostProgram, ABatchRunsErrorsAreShownAndALogThatCannotBeMadeIsNamed) {
  write("bad.j", "no volume");
  writeScene("scene.gltf", "{\"DoBatchExport\":\"yes\",\"JBaseFilename\":\"bad.j\"}");
  // A directory in the log's place makes opening it for writing fail whatever rights the user has,
  // and gives the fixed reason "Is a directory".
  ASSERT_EQ(mkdir(path("JExport.log").c_str(), 0755), 0);
  const ProgramRun run = host({"--batch", "scene.gltf", "level.j"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err.rfind("error|exporter|Cannot make the log file 'JExport.log': Is a directory\n", 0), 0u) << run.err;
  // The leading newline makes the match cover a whole line and not the tail of a longer one.
  const std::string reason = "\nerror|exporter|Base J file 'bad.j' is not a J volume\n";
  // Sizes are unsigned, so the subtraction below would wrap round if the output were shorter than
  // the reason; the assertion stops the test before that.
  ASSERT_GT(run.err.size(), reason.size());
  EXPECT_EQ(run.err.substr(run.err.size() - reason.size()), reason) << run.err;
  EXPECT_FALSE(exists(path("level.j")));
}

TEST_F(HostProgram, BatchRunsFromSceneExtrasAndProperties) {
  makeBase("base.j");
  // JScale is a number here and not a string, which costs a warning but does not fail the run.
  writeScene("scene.gltf", "{\"DoBatchExport\":\"yes\",\"JBaseFilename\":\"base.j\",\"JScale\":2}");
  ProgramRun run = host({"--batch", "scene.gltf", "Level.J"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  // The run's warnings are shown on the terminal as they are logged.
  EXPECT_EQ(run.err, "warning|exporter|Batch parameter 'JScale' is not a string\n"
                     "warning|exporter|Setting Light 'Omni01' intensity at radius to 0.1 (intensity at origin < 1.01)\n");
  // The output was asked for as Level.J, yet the file is written with the extension in lower case.
  EXPECT_TRUE(exists(path("Level.j")));
  // The log holds the info lines that the terminal did not show. Its closing count of 2 warnings
  // is made up of the JScale line and the Omni01 line.
  EXPECT_EQ(logLines(), (std::vector<std::string>{
                            "info|exporter|Exporting using J Version 1.1.1.1555",
                            "info|exporter|Locating Base J file, checking script",
                            "info|exporter|Using script configured base file 'base.j'",
                            "warning|exporter|Batch parameter 'JScale' is not a string",
                            "info|exporter|Doing Batch export...",
                            "info|exporter|Zone 'ZONE_Level' has no portals as direct children.",
                            // A file's light has no near attenuation.
                            "warning|exporter|Setting Light 'Omni01' intensity at radius to 0.1 (intensity at "
                            "origin < 1.01)",
                            "info|exporter|A Total of 0 errors and 2 warnings were logged during export. Please "
                            "check the log files",
                        }));
  // --prop goes over the file's own: the base named there is missing.
  run = host({"--prop", "JBaseFilename=missing.j", "--prop", "JScale=2", "scene.gltf", "level2.j"});
  // No --batch is given this time, yet the failure is logged as one of a batch export. The status
  // is 1 and not 2, since the host itself ran properly.
  EXPECT_EQ(run.status, 1);
  EXPECT_FALSE(exists(path("level2.j")));
  // Looking at the last line works whether the second run starts the log afresh or adds to it.
  EXPECT_EQ(logLines().back(), "error|exporter|Bad parameters for batch export");
}

TEST_F(HostProgram, AScriptedInteractiveRunWritesItsTranscript) {
  makeBase("class.j");
  writeScene("scene.gltf", "{}");
  // The line starting with # is a comment and does not appear in the transcript. Setting 0 and
  // clicking 1 brings up the refusal box, OK closes it, and click 2 then cancels the dialog, which
  // uses up the answers.
  write("answers", "# the scale first refused, then the run cancelled\nset 1033 0\nclick 1\nOK\nclick 2\n");
  // The same scene is exported twice, so the two results differ only through the answers: the
  // first run consumes them, the second finds none left.
  const ProgramRun run = host({"--answers", "answers", "scene.gltf", "level.j", "scene.gltf", "other.j"});
  // One failed export is enough for status 1, even though the one after it succeeds.
  EXPECT_EQ(run.status, 1);
  // The first two lines belong to the cancelled export, the warning to the second one, which got
  // as far as the light.
  EXPECT_EQ(run.err, "error|exporter|User cancelled scale dialog\nerror|exporter|User has cancelled export.\n"
                     "warning|exporter|Setting Light 'Omni01' intensity at radius to 0.1 (intensity at origin < 1.01)\n");
  const std::string dialog = ExportTesting::kOptionsDialogShown;
  // The dialog text is expected twice, once per export. In the closing box the default is the
  // button in brackets, No, so the log is not opened.
  EXPECT_EQ(run.out, dialog +
                         "> set 1033 0\n> click 1\n"
                         "box \"J MAX Exporter Error\" (error icon, task-modal)\n"
                         "  Scale must be greater than 0\n"
                         "  buttons: [OK]\n"
                         "> OK\n"
                         "> click 2\n" +
                         dialog + "> (no answer left: the default)\nprogress \"Burning database...\"\nprogress 20%\nprogress 40%\n"
                                  "progress 60%\nprogress 80%\nprogress 100%\nprogress end\n"
                                  "box \"J MAX Exporter Completed\" (exclamation icon, task-modal)\n"
                                  "  0 errors and 1 warning were logged during export.\n"
                                  "  Do you want to view the log file ?\n"
                                  "  buttons: Yes [No]\n"
                                  "> (no answer left: the default)\n");
  EXPECT_FALSE(exists(path("level.j")));
  EXPECT_TRUE(exists(path("other.j"))) << "the second export took the dialog's default button";
}

TEST_F(HostProgram, APackageModelIsExportedIntoTheBaseAndJdsOpensIt) {
  makeBase("base.j");
  // DoBatchExport is given with an empty value, which is accepted: the property is there, with
  // nothing after the equals sign.
  const ProgramRun run = host({"--batch", "--prop", "DoBatchExport=", "--prop", "JBaseFilename=" + path("base.j"),
                               "--zone", "ZONE_Box", std::string(kModels) + "/BoxTextured-glTF/BoxTextured.gltf",
                               path("box.j")});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(exists(path("box.j")));
  // Indexing an empty vector is undefined, so the test must stop here if the log has no exporter
  // lines.
  ASSERT_FALSE(logLines().empty());
  EXPECT_EQ(logLines()[0], "info|exporter|Exporting using J Version 1.1.1.1555");
  const ProgramRun opened = runProgram({JDS_PROGRAM, "r", path("box.j")}, dir_);
  EXPECT_EQ(opened.status, 0) << opened.err;
  // This run does not go through host(), so the library lines have to be removed here.
  EXPECT_EQ(withoutLibraryLines(opened.err), "");
  // The box's mesh, under the node's name, and the shader named after its material.
  const ProgramRun exported = runProgram({JDS_PROGRAM, "r", path("box.j"), "-c", "exportXML box.xml"}, dir_);
  EXPECT_EQ(exported.status, 0) << exported.err;
  // The export command names box.xml without a directory, so it lands in the working directory
  // passed to runProgram.
  const std::string xml = readFile(path("box.xml"));
  EXPECT_NE(xml.find("<Mesh name=\"nodes[1]\""), std::string::npos);
  EXPECT_NE(xml.find("<Shader name=\"Texture\""), std::string::npos);
  // A result that is not 0 means that the line does not begin with "error|"; warnings are let
  // through.
  for (const std::string& line : logLines()) EXPECT_NE(line.rfind("error|", 0), 0u) << line;
}

}  // namespace
