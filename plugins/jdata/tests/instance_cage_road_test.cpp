// The instance cages' road through the editor over the demo's sample scene, offscreen with the engine screen
// headless: marking the crate shows its cages round it in the user mark's colours, and making it the active
// object shows them in the active colours; unmarking and the end of the active state take them away.
#include <QtWidgets/QApplication>

#include <functional>

#include "instance/inst_vis.h"
#include "jejwidgets/controller.h"
#include "jejwidgets/lookups.h"
#include "jejwidgets/vis_manager.h"
#include "jemanager/manager.h"
#include "jemanager/prefs_page.h"
#include "jemanager/property_bag.h"
#include "jeplugcore/camera_select.h"
#include "jeplugcore/screen.h"
#include "jserver/camera.h"
#include "prefs_pages.h"
#include "scene_tree_support.h"
#include "vis/scene_scale_pref.h"

namespace JDataTest {
namespace {

// The lamp brightens the cages' shaders: the tests give them pure colours, whose empty channels stay dark.
bool blue(QRgb pixel) { return qRed(pixel) < 90 && qGreen(pixel) < 90 && qBlue(pixel) > 200; }
bool green(QRgb pixel) { return qRed(pixel) < 90 && qGreen(pixel) > 200 && qBlue(pixel) < 90; }

int countOf(const QImage& picture, const std::function<bool(QRgb)>& test) {
  int count = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) count += test(picture.pixel(x, y)) ? 1 : 0;
  }
  return count;
}

int differing(const QImage& a, const QImage& b) {
  int count = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
  }
  return count;
}

// Blue cages for a user mark, green ones for the active instance.
Utils::Ref<JEditor::PropertyBag> pureColours() {
  const Utils::Ref<JEditor::PropertyBag> bag = JEditor::PropertyBag::create();
  bag->setColour("IVCNormalLocal", Maths::Color4b(0xFF0000FFu));
  bag->setColour("IVCNormalWorld", Maths::Color4b(0xFF0000FFu));
  bag->setColour("IVCActiveLocal", Maths::Color4b(0xFF00FF00u));
  bag->setColour("IVCActiveWorld", Maths::Color4b(0xFF00FF00u));
  return bag;
}

class InstanceCageRoad : public SceneTree {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SceneTree::SetUp());
    if (IsSkipped()) return;
    ASSERT_TRUE(startFixedStepRunTime());
    ASSERT_TRUE(openSample().valid());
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
    // The plug-in's page and the tests' own, whichever the cages of the marks listen to.
    prefs_ = appPrefsPage<JEditor::PrefsPageBuilder>("Core/Visualisation/Instance");
    ASSERT_NE(prefs_, nullptr);
    for (JEditor::PrefsPageBuilder* prefs : {prefs_, static_cast<JEditor::PrefsPageBuilder*>(JEditor::instVis())}) {
      prefs->read(pureColours());
    }
  }

  void TearDown() override {
    cameras_ = Utils::Ref<JEditor::CameraSelect>();
    JEditor::instVis()->read(Utils::Ref<JEditor::PropertyBag>());
    if (prefs_) prefs_->read(Utils::Ref<JEditor::PropertyBag>());
    SceneTree::TearDown();
  }

  static void turn(int count) {
    for (int i = 0; i < count; ++i) QApplication::processEvents();
  }

  QImage picture(const char* name) {
    turn(6);
    const QImage shot = view_->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QString folder = qEnvironmentVariable("INSTANCE_CAGE_SCREENSHOTS");
    if (!folder.isEmpty()) shot.save(folder + QLatin1Char('/') + QString::fromUtf8(name) + QStringLiteral(".png"));
    return shot;
  }

  JEditor::Screen* screen_ = nullptr;
  Utils::Ref<JEditor::CameraSelect> cameras_;
  QWidget* view_ = nullptr;
  JEditor::PrefsPageBuilder* prefs_ = nullptr;
};

TEST_F(InstanceCageRoad, MarkShowsTheCratesCagesAndSetActiveTurnsThemToTheActiveColours) {
  // A scene ten times the default's scale, so that the wires take some pixels.
  auto* scale = projectPrefsPage<JEditor::SceneScalePref>("Core/Scene Scale");
  ASSERT_NE(scale, nullptr);
  scale->setScale(10.0f);
  const QImage first = picture("first");
  ASSERT_EQ(countOf(first, blue), 0);
  ASSERT_EQ(countOf(first, green), 0);

  const J::Instance crate = instance("crate");
  JEditor::getVisManager()->visualise(true, 0, crate);
  const QImage marked = picture("marked");
  const int markedWires = countOf(marked, blue);
  EXPECT_GT(markedWires, 40) << "the world cage shows";
  EXPECT_LT(differing(first, marked), 200 * 150 / 4) << "wires, no more";

  JEditor::getVisManager()->visualise(false, 0, crate);
  EXPECT_EQ(differing(first, picture("unmarked")), 0) << "unmarking takes all";
  JEditor::getController()->setActiveObject(crate);
  const QImage active = picture("active");
  EXPECT_EQ(countOf(active, blue), 0);
  EXPECT_GT(countOf(active, green), markedWires / 2) << "the same cage in the active colours";
  JEditor::getController()->setActiveObject(J::Instance());
  EXPECT_EQ(differing(first, picture("inactive")), 0);
}

}  // namespace
}  // namespace JDataTest
