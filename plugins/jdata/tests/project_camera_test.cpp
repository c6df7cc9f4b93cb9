// Once a project has opened, the scene-data tool restores the camera kept with it; when none is active then
// and the databases hold a zone or a camera, the camera selection dialog runs through the prompter (a project
// without them is offered the new-scene wizard instead).
#include "scene_tree_support.h"

namespace JDataTest {
namespace {

class ProjectCamera : public SceneTree {
 protected:
  // The object names of the forms the prompter was asked to run.
  QStringList formsRun() const {
    QStringList names;
    for (const JEditor::ScriptedPrompter::Question& question : prompter_->questions()) {
      if (question.kind == JEditor::Prompter::Kind::Form) names.append(question.text);
    }
    return names;
  }
};

TEST_F(ProjectCamera, AProjectWithoutAStoredCameraAsksForOneOnlyWhenItHasAZone) {
  openProject(writeProject("empty.jep", {path("base.j")}));
  EXPECT_EQ(formsRun(), QStringList{"JSceneWizard"})
      << "an empty database has neither zone nor camera: the new-scene wizard, but no camera selection";
  bool ok = true;
  files().closeOpenFiles(&ok);
  ASSERT_TRUE(ok);

  ASSERT_TRUE(openSample().valid());
  EXPECT_EQ(formsRun(), QStringList({"JSceneWizard", "CameraSelect"}));
}

}  // namespace
}  // namespace JDataTest
