// Interactive runs: the base file beside the output, then the configured one, then the open-file dialog
// (shown even with prompts suppressed) and its cancel; and the boxes of a run that fails.
#include <gtest/gtest.h>

#include <stdexcept>

#include "export_fixture.h"
#include "level_scene.h"
#include "jsys/config.h"

namespace {

using ExportTesting::ExportTest;
using ExportTesting::exists;
using ExportTesting::exporterLines;
using MaxHostTesting::ScriptedAnswers;

// These tests call the export in their own process and compare what the user would see, as a
// transcript, with what the log says. A ScriptedAnswers object must exist before exportScene runs,
// because it supplies the replies and records the dialogs, boxes and progress steps. The return
// value is 1 for a finished export and 0 for a cancelled or failed one.
const char kVersionLine[] = "info|exporter|Exporting using J Version 1.1.1.1555";
const char kOpenFileShown[] =
    "open file \"Find base .j file (class.j)\"\n"
    "  filters: [Base .j file (class.j) | class.j], All .j files (*.j) | *.j, All files (*.*) | *.*\n"
    "  file name: class.j\n";
const char* const kProgress = ExportTesting::kLevelProgress;

using InteractiveRun = ExportTest;

TEST_F(InteractiveRun, TheConfiguredBaseFileIsTakenWithoutAMessage) {
  JIF_PutConfigString("JTools.BaseJFilename", path("base.j").c_str());
  ExportTesting::LevelScene scene;
  // With no answers scripted, a dialog or box would still show up in the transcript, which is
  // expected to hold the progress alone.
  ScriptedAnswers answers({});
  EXPECT_EQ(exportScene(scene, path("level.j"), TRUE), 1);
  // The setting outlives the export, and the next test needs it gone to reach the open-file
  // dialog. The check above is an EXPECT, so this line is reached even when it fails.
  JIF_DeleteConfigValue("JTools.BaseJFilename");
  EXPECT_EQ(answers.transcript(), kProgress);
  EXPECT_EQ(exporterLines(path("JExport.log")), (std::vector<std::string>{kVersionLine, ExportTesting::kLevelZoneLine}));
}

TEST_F(InteractiveRun, TheOpenFileDialogAsksForTheBaseFileEvenWithPromptsSuppressed) {
  ExportTesting::LevelScene scene;
  {
    // The block ends the life of these answers before the second set is made.
    ScriptedAnswers answers({"file " + path("base.j")});
    EXPECT_EQ(exportScene(scene, path("level.j"), TRUE), 1);
    EXPECT_EQ(answers.transcript(), std::string(kOpenFileShown) + "> file " + path("base.j") + "\n" + kProgress);
    EXPECT_EQ(exporterLines(path("JExport.log")),
              (std::vector<std::string>{kVersionLine,
                                        "info|exporter|Using dialogue choice base file '" + path("base.j") + "'",
                                        ExportTesting::kLevelZoneLine}));
  }
  // The first export's output is removed so that its absence at the end says something about the
  // cancelled run.
  unlink(path("level.j").c_str());
  ScriptedAnswers answers({"cancel"});
  EXPECT_EQ(exportScene(scene, path("level.j"), TRUE), 0);
  EXPECT_EQ(answers.transcript(), std::string(kOpenFileShown) + "> cancel\n");
  // None of the first run's lines are here, so an export starts its log afresh.
  EXPECT_EQ(exporterLines(path("JExport.log")),
            (std::vector<std::string>{kVersionLine, "error|exporter|Failure in 'find base .j file' dialog",
                                      "error|exporter|User has cancelled export."}));
  EXPECT_FALSE(exists(path("level.j")));
}


// A host that fails with an exception when the run asks for its map directories.
class ThrowingScene : public ExportTesting::LevelScene {
 public:
  using ExportTesting::LevelScene::GetMapDirCount;
  // Overriding one overload would hide the base's others, which the using line above keeps
  // visible.
  int GetMapDirCount(int) override { throw std::runtime_error("no map directories"); }
};

TEST_F(InteractiveRun, AFailedWalkAndAnExceptionGiveTheirBoxAndLeaveTheOutput) {
  // A base beside the output keeps the open-file dialog out of both transcripts.
  writeFile(path("class.j"), baseBytes_);
  // This text is no database, so an export that replaced or touched the file would be noticed.
  writeFile(path("level.j"), "the last good export");
  {
    // The walk fails when the user cancels it.
    ExportTesting::LevelScene scene;
    // The cancel comes at the first progress step, 20%, and must be confirmed with Yes; OK then
    // closes the failure box.
    ScriptedAnswers answers({"cancel at 1", "Yes", "OK"});
    EXPECT_EQ(exportScene(scene, path("level.j"), TRUE), 0);
    EXPECT_EQ(answers.transcript(),
              "progress \"Burning database...\"\nprogress 20%\ncancel request\n> cancel at 1\n"
              "box \"Question\" (question icon)\n  Really Cancel\n  buttons: [Yes] No\n> Yes\n"
              "box \"J MAX Exporter Error\"\n  J MAX Exporter safely terminating after failed export.\n"
              "  buttons: [OK]\n> OK\nprogress end\n");
  }
  {
    ThrowingScene scene;
    ScriptedAnswers answers({"OK"});
    EXPECT_EQ(exportScene(scene, path("level.j"), TRUE), 0);
    // The exception comes before any progress step is shown, yet the progress is still ended after
    // the box.
    EXPECT_EQ(answers.transcript(),
              "box \"J MAX Exporter Error\"\n  J MAX Exporter terminating with unexpected error\n"
              "  buttons: [OK]\n> OK\nprogress end\n");
  }
  EXPECT_EQ(ExportTesting::readFile(path("level.j")), "the last good export");
  // The exact list also shows that neither failure leaves a temporary file behind.
  EXPECT_EQ(filesLeft(), (std::vector<std::string>{"JExport.log", "base.j", "class.j", "level.j"}));
}

}  // namespace
