// The portals' road through the editor, offscreen with the engine screen headless, over a project of two files:
// the package's duck as the 3ds Max exporter's host exports it and the demo's sample database, seen through the
// sample's camera. The sample's "door" reads "Portal"; "Mark + instances" on the doorway draws the portal's
// polygon in its inactive colour; after Save All with the mark on, the marker is still drawn, the data shell's
// export of the sample holds no marker and nothing new, and the duck's file has not changed a byte.
#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTreeWidgetItem>

#include <cstdlib>
#include <fstream>

#include "jejwidgets/lookups.h"
#include "jejwidgets/vis_manager.h"
#include "jemanager/project_content.h"
#include "jemanager/property_bag.h"
#include "jemanager/ref_holder.h"
#include "jemanager/tree_item.h"
#include "jeplugcore/camera_select.h"
#include "jeplugcore/screen.h"
#include "jeplugcore/tree_node.h"
#include "jserver/camera.h"
#include "jserver/portal.h"
#include "road_scene.h"

namespace JDataTest {
namespace {

const char kDuck[] = "/usr/share/assimp/models/Collada/duck.dae";

// The marker's inactive polygon as the screen shows it: the colour's own navy (0, 0, 128), unlit.
int portalPixels(const QImage& picture) {
  int count = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      const QRgb pixel = picture.pixel(x, y);
      count += qRed(pixel) < 24 && qGreen(pixel) < 24 && std::abs(qBlue(pixel) - 0x80) < 24 ? 1 : 0;
    }
  }
  return count;
}

class PortalRoad : public SceneTree {
 protected:
  void SetUp() override {
    if (!std::ifstream(kDuck)) GTEST_SKIP() << "the package's duck is not installed";
    ASSERT_NO_FATAL_FAILURE(SceneTree::SetUp());
    if (IsSkipped()) return;
    const JkitTesting::CommandOutcome exported = JkitTesting::runCommand(
        "cd '" + folder_.path() + "' && '" + std::string(JMAXHOST_PROGRAM) +
        "' --batch --prop DoBatchExport= --prop JBaseFilename=base.j --zone ZONE_Duck '" + kDuck + "' duck_max.j 2>&1");
    ASSERT_EQ(exported.status, 0) << exported.output;
    duckBytes_ = bytesOf(path("duck_max.j"));
    ASSERT_FALSE(duckBytes_.isEmpty());
    ASSERT_TRUE(startFixedStepRunTime());
    openProject(writeProject());
    ASSERT_EQ(handler().itemCount(), 2);
    const JkitTesting::CommandOutcome before = runJds(folder_.path(), "r sample.j -c 'exportXML before.jml'");
    ASSERT_EQ(before.status, 0) << before.output;
    meshesBefore_ = meshes();
    screen_ = JEditor::getScreen();
    cameras_ = JEditor::getCameraSelect();
    ASSERT_TRUE(screen_ && cameras_);
    screen_->setSize(200, 150);
    cameras_->setCamera(J::Camera::find("camera"), false, false);
    turn(12);
    for (QWidget* widget : QApplication::allWidgets()) {
      if (widget->inherits("JEditor::ScreenView")) view_ = widget;
    }
    ASSERT_NE(view_, nullptr);
  }

  void TearDown() override {
    cameras_ = Utils::Ref<JEditor::CameraSelect>();
    SceneTree::TearDown();
  }

  QString writeProject() {
    JEditor::ProjectContent content;
    content.name = QStringLiteral("Duck and sample");
    for (const QString& file : {path("duck_max.j"), sampleDatabase()}) {
      Utils::Ref<JEditor::PropertyBag> bag = JEditor::PropertyBag::create();
      bag->setString("access", "read-modify-create");
      content.files.push_back({-1, file, bag});
    }
    EXPECT_GT(JEditor::writeProjectContent(path("both.jep"), content), 0);
    return path("both.jep");
  }

  // The data shell's list of the sample's stored meshes.
  std::string meshes() { return runJds(folder_.path(), "r sample.j -c 'list Mesh'").output; }
  static void turn(int count) {
    for (int i = 0; i < count; ++i) QApplication::processEvents();
  }
  QImage picture() {
    turn(6);
    return view_->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }
  static JEditor::TreeItem& itemOf(QTreeWidgetItem* row) { return *dynamic_cast<JEditor::TreeNode*>(row)->item(); }
  static void trigger(JEditor::TreeItem& item, const char* text) {
    QMenu menu;
    const Utils::Ref<JEditor::RefHolder> holder = item.contextMenu(&menu);
    for (QAction* action : menu.actions()) {
      if (action->text() == text) return action->trigger();
    }
    ADD_FAILURE() << "no entry " << text;
  }

  QByteArray duckBytes_;
  std::string meshesBefore_;
  JEditor::Screen* screen_ = nullptr;
  Utils::Ref<JEditor::CameraSelect> cameras_;
  QWidget* view_ = nullptr;
};

TEST_F(PortalRoad, MarksTheDoorwaysPortalAndSavesNoMarker) {
  QTreeWidgetItem* door = row("J Data/Reusable assets/Portals/door");
  ASSERT_NE(door, nullptr);
  EXPECT_EQ(door->text(1), "Portal");
  // The crate hides the doorway from the viewpoint: the screen's own copy of the camera steps aside.
  J::Group viewpoint = cameras_->activeCamera().group();
  ASSERT_TRUE(viewpoint.valid());
  EXPECT_FALSE(viewpoint.isPersistent()) << nameOf(viewpoint);
  viewpoint.setPosition(viewpoint.position() + Maths::Vec3<float>(2.0f, 0.0f, 0.0f));
  const QImage plain = picture();
  plain.save(path("plain.png"));
  const int before = portalPixels(plain);

  QTreeWidgetItem* doorway = row("J Data/hall/doorway");
  ASSERT_NE(doorway, nullptr);
  trigger(itemOf(doorway), "Mark + instances");
  const J::Portal portal = J::Portal::find("door");
  ASSERT_TRUE(JEditor::getVisManager()->findVisualiser(portal, J::PortalInstance::find("hall door")));
  const QImage marked = picture();
  marked.save(path("marked.png"));
  EXPECT_GT(portalPixels(marked), before + 100) << "the portal's polygon, in " << path("marked.png");

  tool()->markChanged(J::PortalInstance::find("hall door"));
  ASSERT_TRUE(files().saveAll());
  EXPECT_GT(portalPixels(picture()), before + 100) << "the marker is back after the save";
  EXPECT_EQ(bytesOf(path("duck_max.j")), duckBytes_) << "the duck's file is as the exporter wrote it";
  const JkitTesting::CommandOutcome after = runJds(folder_.path(), "r sample.j -c 'exportXML after.jml'");
  ASSERT_EQ(after.status, 0) << after.output;
  EXPECT_EQ(elementsOf(bytesOf(path("after.jml"))), elementsOf(bytesOf(path("before.jml"))))
      << "no marker, nothing else new";
  EXPECT_EQ(meshes(), meshesBefore_) << "no marker mesh stored";
}

}  // namespace
}  // namespace JDataTest
