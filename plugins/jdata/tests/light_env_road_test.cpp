// The lights' and environments' road through the editor, offscreen with the engine screen headless, over a
// project of two files: the package's duck as the 3ds Max exporter's host exports it and the demo's sample
// database. The lamp reads "Light" and the hall's air "Environment"; "Mark + instances" on the viewpoint draws
// the lamp's box in the lamp's colour, which follows the colour as it changes, inside its lilac cage;
// "Create Environment" on the garden makes the garden's environment, and after Save All the data shell's
// export of the sample holds it as the garden's, no marker, and everything else as it was.
#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTreeWidgetItem>

#include <algorithm>
#include <fstream>
#include <functional>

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
#include "jserver/environment.h"
#include "jserver/light.h"
#include "jmaths/quat4f.h"
#include "road_scene.h"

namespace JDataTest {
namespace {

const char kDuck[] = "/usr/share/assimp/models/Collada/duck.dae";

int pixelsWhere(const QImage& picture, const std::function<bool(QRgb)>& test) {
  int count = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) count += test(picture.pixel(x, y)) ? 1 : 0;
  }
  return count;
}

// The lamp's box in pure red, half covering what lies behind it: the dark, or the blue model of the viewpoint's
// camera, which the same mark shows. Red about 127, no green; blue only from behind.
bool reddish(QRgb pixel) { return qRed(pixel) > 100 && qGreen(pixel) < 40; }
// The box in pure green.
bool greenish(QRgb pixel) { return qGreen(pixel) > 100 && qRed(pixel) < 40; }
// The camera model in its colour of a user's mark, where no box covers it.
bool cameraBlue(QRgb pixel) { return qBlue(pixel) > 100 && qRed(pixel) < 40 && qGreen(pixel) < 40; }
// The cage's lilac, (204, 102, 255).
bool lilac(QRgb pixel) {
  return qRed(pixel) > 170 && qRed(pixel) < 235 && qGreen(pixel) > 70 && qGreen(pixel) < 135 && qBlue(pixel) > 220;
}

class LightEnvRoad : public SceneTree {
 protected:
  void SetUp() override {
    if (!std::ifstream(kDuck)) GTEST_SKIP() << "the package's duck is not installed";
    ASSERT_NO_FATAL_FAILURE(SceneTree::SetUp());
    if (IsSkipped()) return;
    const JkitTesting::CommandOutcome exported = JkitTesting::runCommand(
        "cd '" + folder_.path() + "' && '" + std::string(JMAXHOST_PROGRAM) +
        "' --batch --prop DoBatchExport= --prop JBaseFilename=base.j --zone ZONE_Duck '" + kDuck + "' duck_max.j 2>&1");
    ASSERT_EQ(exported.status, 0) << exported.output;
    ASSERT_TRUE(startFixedStepRunTime());
    openProject(writeDuckProject());
    ASSERT_EQ(handler().itemCount(), 2);
    const JkitTesting::CommandOutcome before = runJds(folder_.path(), "r sample.j -c 'exportXML before.jml'");
    ASSERT_EQ(before.status, 0) << before.output;
    screen_ = JEditor::getScreen();
    cameras_ = JEditor::getCameraSelect();
    ASSERT_TRUE(screen_ && cameras_);
    screen_->setSize(200, 150);
    for (QWidget* widget : QApplication::allWidgets()) {
      if (widget->inherits("JEditor::ScreenView")) view_ = widget;
    }
    ASSERT_NE(view_, nullptr);
  }

  void TearDown() override {
    cameras_ = Utils::Ref<JEditor::CameraSelect>();
    SceneTree::TearDown();
  }

  // Both files, writable, and the duck's camera as the demo's project of the duck has it.
  QString writeDuckProject() {
    JEditor::ProjectContent content;
    content.name = QStringLiteral("Duck and sample");
    for (const QString& file : {path("duck_max.j"), sampleDatabase()}) {
      Utils::Ref<JEditor::PropertyBag> bag = JEditor::PropertyBag::create();
      bag->setString("access", "read-modify-create");
      content.files.push_back({-1, file, bag});
    }
    Utils::Ref<JEditor::PropertyBag> cameras = JEditor::PropertyBag::create();
    cameras->setString("HaveCamera", "true");
    cameras->setString("Name", "camera1");
    content.data.push_back({-1, QStringLiteral("vesk/core/cameraselect"), cameras});
    EXPECT_GT(JEditor::writeProjectContent(path("both.jep"), content), 0);
    return path("both.jep");
  }

  // A temporary copy of the sample's camera, turned round and moved from the viewpoint so that the lamp is before
  // it, against the empty dark behind the viewpoint.
  void lookAtTheLamp() {
    cameras_->setCamera(J::Camera::find("camera"), false, false);
    J::Group place = cameras_->activeCamera().group();
    ASSERT_TRUE(place.valid() && !place.isPersistent());
    const J::Group root = place.zone().root();
    place.setPosition(Maths::Vec3<float>(0.0f, 0.0f, 0.4f), root);
    place.setOrientation(Maths::Quat4f(0.0f, 1.0f, 0.0f, 0.0f), root);
  }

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

  void setLampColour(const Maths::Vec3<float>& colour) {
    J::Light lamp = J::Light::find("lamp");
    lamp.setColor(colour);
    tool()->onObjectChanged(lamp);
  }

  JEditor::Screen* screen_ = nullptr;
  Utils::Ref<JEditor::CameraSelect> cameras_;
  QWidget* view_ = nullptr;
};

TEST_F(LightEnvRoad, MarksTheLampInItsColourMakesTheGardensEnvironmentAndSavesOnlyThat) {
  QTreeWidgetItem* lampRow = row("J Data/Reusable assets/Lights/lamp");
  ASSERT_NE(lampRow, nullptr);
  EXPECT_EQ(lampRow->text(1), "Light");
  QTreeWidgetItem* airRow = row("J Data/hall/hall air");
  ASSERT_NE(airRow, nullptr);
  EXPECT_EQ(airRow->text(1), "Environment");

  ASSERT_NO_FATAL_FAILURE(lookAtTheLamp());
  setLampColour(Maths::Vec3<float>(1.0f, 0.0f, 0.0f));
  const QImage plain = picture();
  plain.save(path("plain.png"));
  EXPECT_EQ(pixelsWhere(plain, reddish), 0) << "no box yet, in " << path("plain.png");
  EXPECT_EQ(pixelsWhere(plain, lilac), 0);

  trigger(itemOf(row("J Data/hall/viewpoint")), "Mark + instances");
  ASSERT_TRUE(JEditor::getVisManager()->findVisualiser(J::Light::find("lamp"), instance("lamp")));
  const QImage red = picture();
  red.save(path("red.png"));
  EXPECT_GT(pixelsWhere(red, reddish), 200) << "the lamp's box in red, in " << path("red.png");
  EXPECT_GT(pixelsWhere(red, lilac), 20) << "its cage";
  EXPECT_GT(pixelsWhere(red, cameraBlue), 200) << "the camera's model behind it";
  setLampColour(Maths::Vec3<float>(0.0f, 1.0f, 0.0f));
  const QImage green = picture();
  green.save(path("green.png"));
  EXPECT_GT(pixelsWhere(green, greenish), 200) << "the box follows the lamp's colour, in " << path("green.png");
  EXPECT_EQ(pixelsWhere(green, reddish), 0);
  setLampColour(Maths::Vec3<float>(1.0f, 1.0f, 1.0f));

  prompter_->answerForm([](QDialog& form) {
    form.findChild<QLineEdit*>(QStringLiteral("edtName_"))->setText(QStringLiteral("garden air"));
    form.accept();
    return form.result();
  });
  trigger(itemOf(row("J Data/garden")), "Create Environment");
  const J::Environment made = J::Environment::find("garden air");
  ASSERT_TRUE(made.valid());
  EXPECT_TRUE(tool()->environment(zone("garden")) == made);
  EXPECT_TRUE(childTexts(row("J Data/garden")).contains("garden air"));

  ASSERT_TRUE(files().saveAll());
  EXPECT_GT(pixelsWhere(picture(), lilac), 20) << "the mark is back after the save";
  const JkitTesting::CommandOutcome after = runJds(folder_.path(), "r sample.j -c 'exportXML after.jml'");
  ASSERT_EQ(after.status, 0) << after.output;
  QStringList saved = elementsOf(bytesOf(path("after.jml")));
  QStringList before = elementsOf(bytesOf(path("before.jml")));
  const auto startsWith = [](const char* start) {
    return [start](const QString& element) { return element.startsWith(QString::fromUtf8(start)); };
  };
  const auto environment = std::find_if(saved.begin(), saved.end(), startsWith("  <Environment name=\"garden air\""));
  ASSERT_NE(environment, saved.end());
  saved.erase(environment);
  const auto garden = std::find_if(saved.begin(), saved.end(), startsWith("  <Zone name=\"garden\""));
  ASSERT_NE(garden, saved.end());
  EXPECT_TRUE(garden->contains("<environmentRef>\n      <name>garden air</name>")) << garden->toStdString();
  saved.erase(garden);
  before.erase(std::find_if(before.begin(), before.end(), startsWith("  <Zone name=\"garden\"")));
  EXPECT_EQ(saved, before) << "no marker, nothing else new";
}

}  // namespace
}  // namespace JDataTest
