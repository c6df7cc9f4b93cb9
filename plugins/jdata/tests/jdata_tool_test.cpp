// The scene-data tool: it announces each file that finished opening, once, and once a project has opened
// with a writable file while a class of a scene (zone, camera, light) has no concept, it runs the new-scene
// wizard.
#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>

#include "jdata_impl.h"
#include "jdata_test_support.h"
#include "jserver/camera.h"
#include "jserver/concept.h"
#include "jserver/light.h"
#include "jserver/zone.h"

namespace {

// At file scope because the wizard is a plain function and can carry no state of its own.
int wizardRuns = 0;
void countingWizard() { ++wizardRuns; }

// Puts the counting function in the place of the tool's scene wizard for each test, so a run shows
// as a number.
class JDataTool : public JDataTest::Editor {
 protected:
  void SetUp() override {
    JDataTest::Editor::SetUp();
    // A skip in the base class returns from the base SetUp only; without this check the code below
    // would use a tool that was not started for this test.
    if (IsSkipped()) return;
    wizardRuns = 0;
    previous_ = impl()->setSceneWizard(&countingWizard);
  }
  void TearDown() override {
    // Restored before the base TearDown, because impl() reaches the tool through the running
    // editor.
    if (!IsSkipped()) impl()->setSceneWizard(previous_);
    JDataTest::Editor::TearDown();
  }
  // The plug-in's tool, whose class this test's copy of the plug-in's code shares.
  JEditor::JDataImpl* impl() { return static_cast<JEditor::JDataImpl*>(tool()); }
  // One missing concept is enough to make this false.
  static bool sceneClassesKnown() {
    return J::Concept(J::Zone::classType()).valid() && J::Concept(J::Camera::classType()).valid() &&
           J::Concept(J::Light::classType()).valid();
  }

  JEditor::JDataImpl::SceneWizard previous_ = nullptr;
};

TEST_F(JDataTool, EachFileThatOpensIsAnnouncedOnce) {
  QSignalSpy opened(tool(), &JEditor::JData::jFileOpenCompleted);
  const QString sample = sampleDatabase();
  JDataTest::writeBytes(path("bad.j"), "no database");
  openProject(writeProject("three.jep", {sample, path("bad.j"), path("empty.jml")}));
  EXPECT_EQ(opened.count(), 1) << "the database; the bad one and the missing JML file do not open";
  // The JML path that did not open from the project does open when added directly, taking the
  // count from 1 to 2.
  ASSERT_TRUE(handler().addFile(path("empty.jml")));
  EXPECT_EQ(opened.count(), 2);
  EXPECT_FALSE(handler().addReadOnlyFile(path("empty.jml")));
  EXPECT_EQ(opened.count(), 2) << "a refused file is not announced";
}

TEST_F(JDataTool, TheNewSceneWizardRunsForAWritableFileWhileASceneClassHasNoConcept) {
  const QString sample = sampleDatabase();
  struct Case {
    const char* project;
    QStringList files;
    const char* access;
    int runs;
  };
  // "read.jep" and "blank.jep" list the same base.j and differ only in access, which alone turns 0
  // runs into 1. The blank project must stay last: the checks after the loop look at the concepts
  // known while it is open.
  const std::vector<Case> cases = {
      {"none.jep", {}, "read-modify-create", 0},
      {"read.jep", {path("base.j")}, "read", 0},
      {"scene.jep", {sample}, "read-modify-create", 0},
      {"blank.jep", {path("base.j")}, "read-modify-create", 1},
  };
  for (const Case& test : cases) {
    wizardRuns = 0;
    openProject(writeProject(test.project, test.files, test.access));
    EXPECT_EQ(wizardRuns, test.runs) << test.project;
  }
  EXPECT_FALSE(sceneClassesKnown()) << "a blank database knows no zone, camera or light";
  EXPECT_TRUE(JEditor::JDataImpl::needsNewScene(&handler()));
  // The counter is not reset here, so the 1 expected below is left over from "blank.jep"; a
  // further run would make it 2.
  impl()->setSceneWizard(nullptr);
  openProject(writeProject("again.jep", {path("base.j")}));
  EXPECT_EQ(wizardRuns, 1) << "no wizard installed: nothing runs";
}

TEST_F(JDataTool, AnObjectsFileIsMarkedChangedAndTellsWhetherItIsReadOnly) {
  const QString sample = sampleDatabase();
  const QString other = sampleDatabase("other.j");
  {
    // The inner block drops the item, the database and the zone before closeAll, so no handle into
    // the closed file is left in this test.
    const JEditor::FileItem::REF writable = handler().loadItem(sample, JEditor::PropertyBag::create());
    ASSERT_TRUE(writable);
    const J::Database database = dynamic_cast<JEditor::JFileItem*>(writable.get())->database();
    const J::Zone hall = J::Zone::find("hall", database);
    ASSERT_TRUE(hall.valid());
    EXPECT_FALSE(tool()->isReadOnly(hall));
    EXPECT_FALSE(writable->shouldSave());
    tool()->markChanged(hall);
    EXPECT_TRUE(writable->shouldSave());
    EXPECT_FALSE(tool()->isReadOnly(J::Zone())) << "no database, no file";
  }
  // other.j is a second copy of the same scene, so the first is closed before it opens.
  handler().closeAll();
  const JEditor::FileItem::REF readOnly = handler().addReadOnlyFile(other);
  ASSERT_TRUE(readOnly);
  const J::Zone garden = J::Zone::find("garden", dynamic_cast<JEditor::JFileItem*>(readOnly.get())->database());
  ASSERT_TRUE(garden.valid());
  EXPECT_TRUE(tool()->isReadOnly(garden));
  // Marking an object of a read-only file has no effect: the file still does not ask to be saved.
  tool()->markChanged(garden);
  EXPECT_FALSE(readOnly->shouldSave());
}

}  // namespace
