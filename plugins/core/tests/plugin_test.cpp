// The plug-in as the editor meets it: libJEPlugCore.so loads from its folder through the plug-in manager and
// registers the tree tool's builder, whose tool is reached by its key as the tree's face; and the editor's
// program, run offscreen from the build, logs the plug-in's load and shows the "Tree" dock in its picture.
#include <gtest/gtest.h>

#include <QtGui/QImage>

#include <string>

#include "core_test_support.h"
#include "jemanager/service_keys.h"
#include "jkit_testing/child_process.h"
#include "jkit_testing/program_location.h"
#include "jsys/config.h"

namespace {

class Plugin : public CoreTest::Editor {};

TEST_F(Plugin, LoadsFromItsFolderAndRegistersTheTreeToolsBuilder) {
  JEditor::PluginManager& plugins = *front_.pluginManager();
  const Utils::Vector<JEditor::Builder*> tools = plugins.builders(QString::fromUtf8(JEditor::TypeKey::kTool));
  QStringList names;
  for (unsigned int index = 0; index < tools.count(); ++index) names.append(tools[index]->name());
  EXPECT_EQ(names, (QStringList{"vesk/core/audio", "vesk/core/cameraselect", "vesk/core/gridsnap", "vesk/core/screen",
                                "vesk/core/tree", "vesk/core/utilitymgr"}));
  JEditor::ToolInfo* info = tree()->info();
  EXPECT_EQ(info->id(), "vesk/core/tree");
  EXPECT_EQ(info->version(), 1030000u);
  EXPECT_EQ(info->comment(), "Hierarchical data display");
  EXPECT_EQ(dynamic_cast<JEditor::ToolBuilder*>(tools[names.indexOf("vesk/core/tree")])->info(), info);
}

TEST(Program, TheEditorLoadsThePluginAndShowsTheTreeDockAtTheLeft) {
  ASSERT_EQ(JIF_PutConfigString("JEditor.Manager.PluginsPath", JEPLUGCORE_FOLDER), 0);
  // Library loads are debug lines of "utils", shown once the category is enabled.
  ASSERT_EQ(JIF_PutConfigString("JUtils.Log.Categories", "utils"), 0);
  const std::string config = getenv("JIF_CONFIG_FILE");
  const std::string shot = config.substr(0, config.rfind('/')) + "/editor.png";
  const JkitTesting::CommandOutcome editor = JkitTesting::runCommand(std::string(JEDITOR_PROGRAM) + " --screenshot '" + shot + "' 2>&1");
  JIF_DeleteConfigValue("JUtils.Log.Categories");
  ASSERT_EQ(editor.status, 0) << editor.output;
  EXPECT_NE(editor.output.find(std::string("Loaded library '") + JEPLUGCORE_FOLDER + "/libJEPlugCore.so'"), std::string::npos)
      << editor.output;
  const QImage image(QString::fromStdString(shot));
  ASSERT_FALSE(image.isNull());
  EXPECT_NE(image.pixel(100, 350), image.pixel(image.width() - 100, 350))
      << "the dock covers the left of the document area";
}

}  // namespace
