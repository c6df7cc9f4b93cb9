/*
 * Builds a two-file project for the roads and hands back the second file's database. Opening the
 * sample runs the exporter first, keeps the bytes it wrote in duckBytes_, then writes the project
 * file and opens it. After a road has saved, those bytes are compared with the file on disk, and
 * the sample is exported to XML again to be set against the export from the start.
 */
#include "duck_road.h"

#include <fstream>
#include <string>

#include "jejwidgets/j_file_item.h"
#include "jemanager/project_content.h"
#include "jemanager/property_bag.h"

namespace JDataTest {
namespace {

const char kDuck[] = "/usr/share/assimp/models/Collada/duck.dae";

}  // namespace

void DuckRoad::SetUp() {
  if (!std::ifstream(kDuck)) GTEST_SKIP() << "the package's duck is not installed";
  RoadScene::SetUp();
}

J::Database DuckRoad::openRoadSample() {
  exportDuck();
  // A failed ASSERT in exportDuck() returns from that method alone, so the failure has to be asked
  // for here before a project is built on a missing file.
  if (HasFatalFailure()) return J::Database();
  openProject(writeDuckProject());
  if (handler().itemCount() != 2) {
    ADD_FAILURE() << "the project opened " << handler().itemCount() << " files";
    return J::Database();
  }
  auto* sample = dynamic_cast<JEditor::JFileItem*>(handler().item(1).get());
  return sample ? sample->database() : J::Database();
}

void DuckRoad::chooseRoadCamera() {
  if (!projectView().camera) RoadScene::chooseRoadCamera();
}

void DuckRoad::expectDuckUnchanged() {
  EXPECT_EQ(bytesOf(path("duck_max.j")), duckBytes_) << "the duck's file is as the exporter wrote it";
}

QStringList DuckRoad::savedElements() {
  const JkitTesting::CommandOutcome after = runJds(folder_.path(), "r sample.j -c 'exportXML after.jml'");
  EXPECT_EQ(after.status, 0) << after.output;
  EXPECT_EQ(after.output.find("refers to"), std::string::npos) << after.output;
  return elementsOf(bytesOf(path("after.jml")));
}

QStringList DuckRoad::elementsBefore() { return elementsOf(bytesOf(path("before.jml"))); }

void DuckRoad::exportDuck() {
  // The shell changes into the test's folder, so the relative names base.j and duck_max.j resolve
  // there.
  const JkitTesting::CommandOutcome exported = JkitTesting::runCommand(
      "cd '" + folder_.path() + "' && '" + std::string(JMAXHOST_PROGRAM) +
      "' --batch --prop DoBatchExport= --prop JBaseFilename=base.j --zone ZONE_Duck '" + kDuck + "' duck_max.j 2>&1");
  ASSERT_EQ(exported.status, 0) << exported.output;
  duckBytes_ = bytesOf(path("duck_max.j"));
  ASSERT_FALSE(duckBytes_.isEmpty());
}

QString DuckRoad::writeDuckProject() {
  JEditor::ProjectContent content;
  content.name = QStringLiteral("Duck and sample");
  // The order matters: openRoadSample() takes item 1 as the sample.
  for (const QString& file : {path("duck_max.j"), sampleDatabase()}) {
    Utils::Ref<JEditor::PropertyBag> bag = JEditor::PropertyBag::create();
    bag->setString("access", "read-modify-create");
    content.files.push_back({-1, file, bag});
  }
  const DuckProjectView view = projectView();
  // Without a camera name the project gets no selection entry at all.
  if (view.camera) {
    Utils::Ref<JEditor::PropertyBag> cameras = JEditor::PropertyBag::create();
    cameras->setString("HaveCamera", "true");
    if (view.cameraLight) cameras->setString("HaveCameraLight", "true");
    if (view.lockedToReference) cameras->setString("LockToReference", "true");
    cameras->setString("Name", view.camera);
    content.data.push_back({-1, QStringLiteral("vesk/core/cameraselect"), cameras});
  }
  EXPECT_GT(JEditor::writeProjectContent(path("both.jep"), content), 0);
  return path("both.jep");
}

}  // namespace JDataTest
