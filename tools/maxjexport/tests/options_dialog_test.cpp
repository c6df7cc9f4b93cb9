// The options dialog of an interactive run, answered by script: the scale edit reset at every opening,
// refused scales with their box, a number followed by text, the check box, Cancel and the close box.
#include <gtest/gtest.h>

#include "export_fixture.h"
#include "level_scene.h"
#include "export_options.h"
#include "options_dialog_text.h"

namespace {

using ExportTesting::ExportTest;
using ExportTesting::exists;
using ExportTesting::exporterLines;
using MaxHostTesting::ScriptedAnswers;

const char* const kDialogShown = ExportTesting::kOptionsDialogShown;

const char kScaleRefused[] =
    "box \"J MAX Exporter Error\" (error icon, task-modal)\n"
    "  Scale must be greater than 0\n"
    "  buttons: [OK]\n"
    "> OK\n";

class OptionsDialog : public ExportTest {
 protected:
  void SetUp() override {
    ExportTest::SetUp();
    writeFile(path("class.j"), baseBytes_);
  }
  ExportTesting::LevelScene scene;
};

TEST_F(OptionsDialog, RefusesScalesNotAboveZeroAndTakesTheNumberBeforeText) {
  ScriptedAnswers answers({"set 1033 0", "click 1", "OK", "set 1033 -2", "click 1", "OK", "set 1033 abc", "click 1",
                           "OK", "set 1033 2.5abc", "click 1034", "click 1"});
  EXPECT_EQ(exportScene(scene, path("level.j")), 1);
  EXPECT_EQ(answers.transcript(), std::string(kDialogShown) + "> set 1033 0\n> click 1\n" + kScaleRefused +
                                      "> set 1033 -2\n> click 1\n" + kScaleRefused +
                                      "> set 1033 abc\n> click 1\n" + kScaleRefused +
                                      "> set 1033 2.5abc\n> click 1034\n> click 1\n" +
                                      ExportTesting::kLevelProgress);
  EXPECT_EQ(scale(), 2.5f);
  EXPECT_TRUE(withoutTextures());
  EXPECT_TRUE(exists(path("level.j")));
}

TEST_F(OptionsDialog, EveryOpeningShowsOnePointZeroAndAnUncheckedBox) {
  {
    ScriptedAnswers answers({"set 1033 4", "click 1034", "click 1"});
    ASSERT_EQ(exportScene(scene, path("level.j")), 1);
  }
  ASSERT_EQ(scale(), 4.0f);
  ScriptedAnswers answers({"click 1"});
  EXPECT_EQ(exportScene(scene, path("level.j")), 1);
  EXPECT_EQ(answers.transcript(), std::string(kDialogShown) + "> click 1\n" + ExportTesting::kLevelProgress);
  EXPECT_EQ(scale(), 1.0f);
  EXPECT_FALSE(withoutTextures()) << "OK without touching the box exports with textures";
}

TEST_F(OptionsDialog, CancelAndTheCloseBoxCancelTheExport) {
  for (const char* leave : {"click 2", "close"}) {
    scale() = 3.0f;
    ScriptedAnswers answers({"set 1033 9", "click 1034", leave});
    EXPECT_EQ(exportScene(scene, path("level.j")), 0) << leave;
    EXPECT_EQ(answers.transcript(), std::string(kDialogShown) + "> set 1033 9\n> click 1034\n> " + leave + "\n");
    EXPECT_EQ(scale(), 3.0f) << leave;
    EXPECT_FALSE(exists(path("level.j"))) << leave;
    const std::vector<std::string> lines = exporterLines(path("JExport.log"));
    ASSERT_EQ(lines.size(), 4u) << leave;
    EXPECT_EQ(lines[1], "info|exporter|Using base file '" + path("class.j") + "'");
    EXPECT_EQ(lines[2], "error|exporter|User cancelled scale dialog");
    EXPECT_EQ(lines[3], "error|exporter|User has cancelled export.");
  }
}

TEST_F(OptionsDialog, SuppressedPromptsShowNoDialog) {
  scale() = 1.5f;
  ScriptedAnswers answers({});
  EXPECT_EQ(exportScene(scene, path("level.j"), TRUE), 1);
  EXPECT_EQ(answers.transcript(), ExportTesting::kLevelProgress);
  EXPECT_EQ(scale(), 1.5f);
}

}  // namespace
