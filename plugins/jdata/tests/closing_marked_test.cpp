// Files closed while groups are marked: the markers go before any database of the project is closed or
// written, so the store never finds a stored object referring to one of them (it says so when it does). The
// editor's program on a copy of the sample database marks the plinth and exits; in the editor of the tests,
// the shutdown with the project open and the removal of the file from the project.
#include <sstream>
#include <string>

#include "jkit_testing/child_process.h"
#include "jkit_testing/program_location.h"
#include "jkit_testing/temporary_folder.h"
#include "jejwidgets/lookups.h"
#include "jemanager/manager.h"
#include "jserver/list.h"
#include "jsys/config.h"
#include "scene_tree_support.h"
#include "vis/vis_manager_impl.h"

namespace JDataTest {
namespace {

// The lines of the run's output that the log hub writes for errors and warnings; the store's report of a
// stored reference to an object in no volume is one of them.
std::string errorsAndWarnings(const std::string& output) {
  std::istringstream lines(output);
  std::string kept;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("error|", 0) == 0 || line.find("refers to") != std::string::npos) kept += line + "\n";
    if (line.rfind("warning|", 0) == 0 && line.find("|jaudio:") == std::string::npos) kept += line + "\n";
  }
  return kept;
}

TEST(Program, TheEditorExitingWithAMarkedGroupWritesNoMarkerAndLogsNoError) {
  const JkitTesting::TemporaryFolder folder("jeplugjdata-program");
  ASSERT_FALSE(folder.path().empty());
  const JkitTesting::CommandOutcome imported =
      runJds(folder.path(), std::string("newfile sample.j -c 'importXML \"") + SAMPLE_SCENE + "\"'");
  ASSERT_EQ(imported.status, 0) << imported.output;
  const QString sample = QString::fromStdString(folder.file("sample.j"));
  const QByteArray before = bytesOf(sample);
  // The project names the sample's camera, so that no camera question holds up the run.
  folder.write("level.jep",
               "<?xml version=\"1.0\"?><JEditor><Project version=\"1.1\"><Name>Level</Name><File filename=\"" +
                   folder.file("sample.j") +
                   "\"><Property><Attribute type=\"String\">access</Attribute><Value>read-modify-create</Value>"
                   "</Property></File><Data type=\"vesk/core/cameraselect\"><Property><Attribute type=\"String\">"
                   "HaveCamera</Attribute><Value>true</Value></Property><Property><Attribute type=\"String\">Name"
                   "</Attribute><Value>camera</Value></Property><Property><Attribute type=\"String\">"
                   "LockToReference</Attribute><Value>true</Value></Property></Data></Project></JEditor>");
  const JkitTesting::CommandOutcome base = runJds(folder.path(), "newfile base.j -c 'list Group'");
  ASSERT_EQ(base.status, 0) << base.output;
  ASSERT_EQ(JIF_PutConfigString("JTools.BaseJFilename", folder.file("base.j").c_str()), 0);
  const std::string plugins =
      std::string(JEPLUGCORE_FOLDER) + ";" + JEPLUGJDATA_FOLDER + ";" + JEPLUGJDATA_TEST_PLUGIN_FOLDER;
  ASSERT_EQ(JIF_PutConfigString("JEditor.Manager.PluginsPath", plugins.c_str()), 0);

  const JkitTesting::CommandOutcome editor = JkitTesting::runCommand(
      "cd '" + folder.path() + "' && TEMP='" + folder.path() + "' JEPLUGJDATA_TEST_MARK=plinth '" + JEDITOR_PROGRAM +
      "' -jstep 0.25 level.jep 2>&1");
  EXPECT_EQ(editor.status, 0) << editor.output;
  EXPECT_NE(editor.output.find("test driver: marked 'plinth', 2 groups shown below it\n"), std::string::npos)
      << editor.output;
  EXPECT_EQ(errorsAndWarnings(editor.output), "") << editor.output;
  EXPECT_EQ(bytesOf(sample), before) << "the user's file untouched";
}

class ClosingMarked : public SceneTree {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SceneTree::SetUp());
    if (IsSkipped()) return;
    ASSERT_TRUE(openSample().valid());
    marks_ = dynamic_cast<JEditor::VisManagerImpl*>(JEditor::getVisManager());
    ASSERT_NE(marks_, nullptr);
    plinth_ = group("plinth");
    marks_->visualise(true, 0, plinth_, false, false, false);
    ASSERT_EQ(shownBelow(plinth_), 2u);
    marker_ = shownBelow(plinth_, 0);
    watchTheClose();
    log_->clear();
  }

  // Counts what hangs below the plinth as its file starts to close, its database still open.
  void watchTheClose() {
    JEditor::FileItem* file = handler().item(0).get();
    QObject::connect(file, &JEditor::FileItem::fileOpStarted, file,
                     [this](JEditor::FileOperation operation, JEditor::FileItem*) {
                       if (operation == JEditor::FileClose) shownAtClose_ = static_cast<int>(shownBelow(plinth_));
                     });
  }

  // The groups below the group that are in no database: how many, and the one at the index.
  static unsigned int shownBelow(const J::Group& group) {
    unsigned int shown = 0;
    const J::List below = group.children(1);
    for (unsigned int index = 0; index < below.size(); ++index) shown += below.at(index).isPersistent() ? 0 : 1;
    return shown;
  }
  static J::Group shownBelow(const J::Group& group, unsigned int at) {
    const J::List below = group.children(1);
    for (unsigned int index = 0; index < below.size(); ++index) {
      if (!below.at(index).isPersistent() && at-- == 0) return J::Group::cast(below.at(index));
    }
    return J::Group();
  }

  // No stored object referred to one in no volume, and nothing else went wrong.
  void expectACleanLog() const {
    EXPECT_FALSE(log_->warningMentions("refers to"));
    EXPECT_TRUE(log_->errors->lines.empty()) << log_->errors->lines.front();
  }

  JEditor::VisManagerImpl* marks_ = nullptr;
  J::Group plinth_;
  // The marker's outer group, made in no database: a handle of it outlives the visualiser.
  J::Group marker_;
  int shownAtClose_ = -1;
};

TEST_F(ClosingMarked, TheShutdownWithTheProjectOpenTakesTheMarkerOutBeforeTheFileCloses) {
  JEditor::Manager::shutdown();
  EXPECT_EQ(shownAtClose_, 0);
  EXPECT_FALSE(marker_.parent().valid()) << "the marker let go of the plinth";
  EXPECT_TRUE(workingFiles().isEmpty());
}

TEST_F(ClosingMarked, RemovingTheFileFromTheProjectDropsTheMarksOfItsObjectsFirst) {
  ASSERT_EQ(plinth_.setPosition(plinth_.position() + Maths::Vec3<float>(0.5f, 0.0f, 0.0f)), 0u);
  tool()->markChanged(plinth_);
  ASSERT_EQ(marks_->entryCount(), 1);
  handler().removeItem(handler().item(0));
  EXPECT_EQ(shownAtClose_, 0);
  expectACleanLog();
  EXPECT_EQ(marks_->entryCount(), 0);
  EXPECT_FALSE(marker_.parent().valid());
  EXPECT_TRUE(workingFiles().isEmpty());
}

}  // namespace
}  // namespace JDataTest
