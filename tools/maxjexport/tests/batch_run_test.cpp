// Batch runs, steered by the scene's user-defined file properties: "DoBatchExport" by its presence, the order
// in which the base file is looked for and its log lines, bool words, ';' lists and the scale, which stays
// from one export of the process to the next.
#include <gtest/gtest.h>

#include "export_fixture.h"
#include "level_scene.h"
#include "jsys/config.h"

namespace {

using ExportTesting::ExportTest;
using ExportTesting::exists;
using MaxHostTesting::ScriptedAnswers;

// The exporter's lines after the version line that opens them.
std::vector<std::string> exporterLines(const std::string& log) {
  // The version line is taken off only when it is the expected text. Any other first line stays
  // and makes the comparisons fail.
  std::vector<std::string> lines = ExportTesting::exporterLines(log);
  if (!lines.empty() && lines[0] == "info|exporter|Exporting using J Version 1.1.1.1555") lines.erase(lines.begin());
  return lines;
}

// The configured base file outlives a single export, so it is removed after each test; otherwise a
// later test could find a base file it did not set up.
class BatchRun : public ExportTest {
 protected:
  void TearDown() override {
    JIF_DeleteConfigValue("JTools.BaseJFilename");
    ExportTest::TearDown();
  }
};

// The script's file comes first, then class.j beside the output, then the configured one. A script
// file that is missing ends the search with an error, even though both others exist in that case.
// The log is compared line by line, so it shows which places were tried as well as which file won.
TEST_F(BatchRun, BaseFileOrderAndItsLines) {
  const std::string classFile = path("class.j"), base = path("base.j");
  struct Case {
    const char* name;
    // Whether a copy of the base file lies as class.j in the folder of the exported file.
    bool classBeside;
    bool configured;
    // Sets "DoBatchExport" as a number instead of a text: the run is still a batch run, but with a
    // warning, which also brings the line of totals at the end.
    bool numericFlag;
    // The value of "JBaseFilename"; when empty, the property is not set at all.
    std::string scriptBase;
    // 1 when the export succeeds, 0 when it fails; a failed one must leave no output file.
    int result;
    std::vector<std::string> lines;
  } cases[] = {
      {"class.j beside", true, true, false, "", 1,
       {"info|exporter|Locating Base J file, checking script", "info|exporter|Base J file not configured in the script.",
        "info|exporter|Using base file '" + classFile + "'", "info|exporter|Doing Batch export...", ExportTesting::kLevelZoneLine}},
      {"the configured file", false, true, false, "", 1,
       {"info|exporter|Locating Base J file, checking script", "info|exporter|Base J file not configured in the script.",
        "info|exporter|Using registry configured Base J file '" + base + "'", "info|exporter|Doing Batch export...", ExportTesting::kLevelZoneLine}},
      {"the script's file", true, true, false, base, 1,
       {"info|exporter|Locating Base J file, checking script",
        "info|exporter|Using script configured base file '" + base + "'", "info|exporter|Doing Batch export...", ExportTesting::kLevelZoneLine}},
      {"a missing script file", true, true, false, path("missing.j"), 0,
       {"info|exporter|Locating Base J file, checking script",
        "error|exporter|Can't open Base J file from script property '" + path("missing.j") + "'",
        "error|exporter|Bad parameters for batch export"}},
      {"no base anywhere", false, false, false, "", 0,
       {"info|exporter|Locating Base J file, checking script", "info|exporter|Base J file not configured in the script.",
        "error|exporter|Can not locate Base J file 'class.j'", "error|exporter|Bad parameters for batch export"}},
      {"a flag that is no text", true, false, true, "", 1,
       {"warning|exporter|Batch parameter 'DoBatchExport' is not a string",
        "info|exporter|Locating Base J file, checking script", "info|exporter|Base J file not configured in the script.",
        "info|exporter|Using base file '" + classFile + "'", "info|exporter|Doing Batch export...",
        ExportTesting::kLevelZoneLine, "info|exporter|A Total of 0 errors and 1 warning were logged during export. Please check the log files"}},
  };
  for (const Case& c : cases) {
    // Files of the case before would be found as a base file or pass for fresh output.
    unlink(classFile.c_str());
    unlink(path("level.j").c_str());
    if (c.classBeside) writeFile(classFile, baseBytes_);
    if (c.configured) JIF_PutConfigString("JTools.BaseJFilename", base.c_str());
    else JIF_DeleteConfigValue("JTools.BaseJFilename");
    ExportTesting::LevelScene scene;
    if (c.numericFlag) scene.setIntProperty("DoBatchExport", 1);
    else scene.setTextProperty("DoBatchExport", "no");
    if (!c.scriptBase.empty()) scene.setTextProperty("JBaseFilename", c.scriptBase);
    // No answers are prepared, and the transcript below must hold nothing but the progress, or
    // nothing at all when the run stops before the export.
    ScriptedAnswers answers({});
    EXPECT_EQ(exportScene(scene, path("level.j")), c.result) << c.name;
    EXPECT_EQ(exporterLines(path("JExport.log")), c.lines) << c.name;
    EXPECT_EQ(exists(path("level.j")), c.result == 1) << c.name;
    const std::string progress = ExportTesting::kLevelProgress;
    EXPECT_EQ(answers.transcript(), c.result == 1 ? progress : "") << c.name << ": a batch run asks nothing";
  }
}

TEST_F(BatchRun, BoolWordsListsAndTheFourFlags) {
  ExportTesting::LevelScene scene;
  // An empty text is enough to make it a batch run.
  scene.setTextProperty("DoBatchExport", "");
  scene.setTextProperty("JBaseFilename", path("base.j"));
  scene.setTextProperty("NoTextures", "Yes");
  scene.setTextProperty("OldShaderNaming", "t");
  scene.setTextProperty("DisableIntersectionMeshes", "1");
  // Only "1" is a true number; "2" reads as false.
  scene.setTextProperty("DefaultMissingMap", "2");
  // The exporter keeps the opposite flag, so true here must give false in newCoordinateConversion.
  scene.setTextProperty("OldCoordinateConversion", "TRUE");
  // Empty items are dropped, whether in the middle or at the end of the list: this gives two
  // prefixes. The suffix list below has its empty item at the start. The space inside a name
  // stays.
  scene.setTextProperty("JBitmapPathPrefix", "maps;;more maps;");
  scene.setTextProperty("JBitmapPathSuffix", ";last");
  // This flag lies outside the exporter and keeps its value between exports, so it is first set to
  // the opposite of what is expected.
  withoutTextures() = false;
  std::unique_ptr<JExport> exporter = newExporter();
  ASSERT_EQ(exportWith(*exporter, scene, path("level.j")), 1);
  EXPECT_TRUE(withoutTextures());
  EXPECT_TRUE(exporter->oldShaderNaming);
  EXPECT_TRUE(exporter->disableIntersectionMeshes);
  EXPECT_FALSE(exporter->defaultMissingMap);
  EXPECT_FALSE(exporter->newCoordinateConversion);
  ASSERT_EQ(exporter->bitmapPathPrefixes.count(), 2u);
  EXPECT_STREQ(exporter->bitmapPathPrefixes[0], "maps");
  EXPECT_STREQ(exporter->bitmapPathPrefixes[1], "more maps");
  ASSERT_EQ(exporter->bitmapPathSuffixes.count(), 1u);
  EXPECT_STREQ(exporter->bitmapPathSuffixes[0], "last");
}

// The whole text must be one of the words, in any case: "yess" has a letter too many and "true " a
// space, so both are false, as is "on".
TEST_F(BatchRun, BoolWords) {
  const struct {
    const char* word;
    bool value;
  } words[] = {{"y", true}, {"YES", true}, {"True", true}, {"T", true}, {"1", true}, {"", false}, {"no", false},
               {"0", false}, {"on", false}, {"yess", false}, {"true ", false}};
  for (const auto& word : words) {
    ExportTesting::LevelScene scene;
    scene.setTextProperty("DoBatchExport", "1");
    scene.setTextProperty("JBaseFilename", path("base.j"));
    scene.setTextProperty("NoTextures", word.word);
    // Starting from the opposite value shows that the export writes the flag for false words too,
    // and does not merely leave it alone.
    withoutTextures() = !word.value;
    ScriptedAnswers answers({});
    ASSERT_EQ(exportScene(scene, path("level.j")), 1);
    EXPECT_EQ(withoutTextures(), word.value) << "'" << word.word << "'";
  }
}

// The steps build on one another and must run in this order: the first sets 2.5, the next five
// must leave it there, and the last replaces it.
TEST_F(BatchRun, TheScaleStaysFromTheExportBeforeUnlessAPositiveTextGivesOne) {
  struct Step {
    // The last step's "0.01m" shows that a number is read from the start of the text and what
    // follows it is ignored.
    const char* value;  // null: no "JScale"; "#" a number that is no text
    float scale;
    const char* warning;
  } steps[] = {
      {"2.5", 2.5f, nullptr},
      {nullptr, 2.5f, nullptr},
      {"#", 2.5f, "warning|exporter|Batch parameter 'JScale' is not a string"},
      {"0", 2.5f, "warning|exporter|Batch parameter 'JScale' is '0', which is not greater than 0: the scale stays 2.5"},
      {"abc", 2.5f,
       "warning|exporter|Batch parameter 'JScale' is 'abc', which is not greater than 0: the scale stays 2.5"},
      {"-3", 2.5f, "warning|exporter|Batch parameter 'JScale' is '-3', which is not greater than 0: the scale stays 2.5"},
      {"0.01m", 0.01f, nullptr},
  };
  for (const Step& step : steps) {
    ExportTesting::LevelScene scene;
    scene.setTextProperty("DoBatchExport", "1");
    scene.setTextProperty("JBaseFilename", path("base.j"));
    // The number 4 would be a valid scale, so a result of 2.5 proves that a property of the wrong
    // type is not converted.
    if (step.value && step.value[0] == '#') scene.setFloatProperty("JScale", 4.0);
    else if (step.value) scene.setTextProperty("JScale", step.value);
    ScriptedAnswers answers({});
    ASSERT_EQ(exportScene(scene, path("level.j")), 1);
    EXPECT_EQ(scale(), step.scale) << (step.value ? step.value : "none");
    const std::vector<std::string> lines = exporterLines(path("JExport.log"));
    // When no warning is expected, an empty text is searched for; it matches no log line, so
    // `warned` stays false.
    const bool warned = std::find(lines.begin(), lines.end(), step.warning ? step.warning : "") != lines.end();
    EXPECT_EQ(warned, step.warning != nullptr) << (step.value ? step.value : "none");
  }
}

// The same keys are set for both runs, so a difference in the flags can come only from the kind of
// run.
TEST_F(BatchRun, TheConfigurationFlagsAreReadInInteractiveRunsOnly) {
  for (const char* key : {"JTools.MaxExporter.OldShaderNaming", "JTools.MaxExporter.DefaultMissingMap",
                          "JTools.MaxExporter.OldCoordinateConversion",
                          "JTools.MaxExporter.DisableIntersectionMeshes"}) {
    JIF_PutConfigNumber(key, 1);
  }
  // Neither run names a base file, so both rely on this one beside the output.
  writeFile(path("class.j"), baseBytes_);
  for (bool batch : {true, false}) {
    ExportTesting::LevelScene scene;
    if (batch) scene.setTextProperty("DoBatchExport", "1");
    // A new exporter for each run, so that no flag is carried over from the one before.
    std::unique_ptr<JExport> exporter = newExporter();
    ScriptedAnswers answers({});
    ASSERT_EQ(exportWith(*exporter, scene, path("level.j"), TRUE), 1);
    EXPECT_EQ(exporter->oldShaderNaming, !batch);
    EXPECT_EQ(exporter->defaultMissingMap, !batch);
    // Turned round against the others, because the key asks for the old conversion and the flag
    // stands for the new one.
    EXPECT_EQ(exporter->newCoordinateConversion, batch);
    EXPECT_EQ(exporter->disableIntersectionMeshes, !batch);
  }
  JIF_PutConfigNumber("JTools.MaxExporter.OldShaderNaming", 2);
  ExportTesting::LevelScene scene;
  std::unique_ptr<JExport> exporter = newExporter();
  ScriptedAnswers answers({});
  ASSERT_EQ(exportWith(*exporter, scene, path("level.j"), TRUE), 1);
  EXPECT_FALSE(exporter->oldShaderNaming) << "a key sets its flag only when it holds 1";
  // TearDown removes only the base file's key, so these must go here or they would reach the tests
  // that follow.
  for (const char* key : {"JTools.MaxExporter.OldShaderNaming", "JTools.MaxExporter.DefaultMissingMap",
                          "JTools.MaxExporter.OldCoordinateConversion",
                          "JTools.MaxExporter.DisableIntersectionMeshes"}) {
    JIF_DeleteConfigValue(key);
  }
}

}  // namespace
